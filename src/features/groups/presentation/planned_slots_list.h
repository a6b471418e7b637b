#pragma once

#include <QList>
#include <QWidget>

#include "shared/models/schedule_models.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

// The weekly slots planned in the group dialog, one row each with its day, times and room, and the
// buttons that edit or remove a slot or clear them all.
class PlannedSlotsList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlannedSlotsList)
public:
    explicit PlannedSlotsList(QWidget *parent = nullptr);

    void setSlots(const QList<ScheduleSession> &sessions);

signals:
    void editRequested(int index);
    void removeRequested(int index);
    void clearRequested();

private:
    QWidget *row(const ScheduleSession &slot, int index);

    QLabel *m_count;
    QPushButton *m_clearAll;
    QWidget *m_empty;
    QVBoxLayout *m_rows;
};
