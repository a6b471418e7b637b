#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "shared/models/models.h"

class AttendanceStudentRow;
class CenterProvider;
class QLabel;
class QScrollArea;
class QVBoxLayout;
struct AttendanceState;

// The marking step with students: the toolbar of bulk marks, the swipe hint, the students still
// waiting, one row each (or the all-marked message), and under them the students already marked
// (also those whose marks were saved before), each with its mark's chip selected, so that one mark
// can be changed on its own. A student's row lives as long as the session is shown and is handed
// its billing from the state.
class MarkingPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkingPanel)
public:
    // The centre context is the root's and outlives the panel.
    explicit MarkingPanel(CenterProvider &center, QWidget *parent = nullptr);

    void render(const AttendanceState &state);
    // Drops the rows, so that the next list builds them afresh (a refresh).
    void forgetRows();

signals:
    void markRemainingPresent();
    void markAllPresent();
    void markAllAbsent();
    void clearMarks();
    // A mark that passed the row's billing check.
    void statusChosen(const QString &studentId, AttendanceStatus status);

private:
    QWidget *buildToolbar();
    QWidget *buildAllMarked();
    // Lays `rows` out in `layout`, a divider between two rows, and gives each its mark.
    void layOut(QVBoxLayout *layout, const QList<AttendanceStudentRow *> &rows);

    CenterProvider &m_center;
    QString m_rowsKey;
    QHash<QString, QPointer<AttendanceStudentRow>> m_rows;
    QScrollArea *m_listScroll = nullptr;
    QLabel *m_heading = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_allMarked = nullptr;
    QLabel *m_markedHeading = nullptr;
    QVBoxLayout *m_markedLayout = nullptr;
};
