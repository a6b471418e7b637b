#pragma once

#include <QFrame>

#include "shared/models/schedule_models.h"

// One slot in the timetable's grid: subject, teacher, grade and room, and its times, on the
// subject's colour (grey and struck through once cancelled). A click asks for its details.
class SessionCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionCard)
public:
    static constexpr int cardHeight = 96;

    explicit SessionCard(ScheduleSession session, QWidget *parent = nullptr);

    const ScheduleSession &session() const { return m_session; }
    bool isCancelled() const { return m_session.status == SessionStatus::cancelled; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ScheduleSession m_session;
};
