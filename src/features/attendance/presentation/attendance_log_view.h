#pragma once

#include <QWidget>

#include <optional>

#include "shared/models/models.h"

class AttendanceBloc;
class QScrollArea;
struct AttendanceState;

// The log of one day over its state holder: the header with the date and the way to take
// attendance, five figures, then the day's records (a spinner while they load, the empty card when
// there are none). F5 or the refresh control loads the day again. Deleting asks first; a failed
// correction shows the holder's message.
class AttendanceLogView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceLogView)
public:
    // The state holder outlives the view.
    explicit AttendanceLogView(AttendanceBloc &bloc, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onState();
    void render(const AttendanceState &state);
    QWidget *buildHeader(const AttendanceState &state);
    QWidget *buildStatsCards(const AttendanceState &state);
    QWidget *buildEmptyState();
    QWidget *buildRecords(const AttendanceState &state);
    QWidget *takeAttendanceButton(const QString &name);
    void _selectDate();
    void confirmDelete(const AttendanceRecord &record);
    void goTakeAttendance();

    AttendanceBloc &m_bloc;
    std::optional<QString> m_lastError;
    // Hidden by the page shown over it (not yet shown counts as not hidden: the first load is sent
    // by the screen).
    bool m_hidden = false;
    QScrollArea *m_scroll;
};
