#pragma once

#include <QFrame>

#include "shared/models/schedule_models.h"

class CircularSpinner;
class QLabel;

// One timetable session offered for marking: its subject, start time and room, and an arrow at the
// end (a spinner while its students load). The chosen one has a blue rim. Clicking picks it.
class AttendanceSessionCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceSessionCard)
public:
    AttendanceSessionCard(
        const ScheduleSession &session, bool selected, bool loading, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
