#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
struct AttendanceState;

// The marking step's figures: marked of total, the share present (late is not present), a progress
// bar that turns green once everyone is marked, and the counts by mark with the students left.
class MarkingStatsBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkingStatsBar)
public:
    explicit MarkingStatsBar(QWidget *parent = nullptr);

    void render(const AttendanceState &state);

private:
    QLabel *m_icon = nullptr;
    QLabel *m_title;
    QLabel *m_rate;
    QProgressBar *m_progress;
    QLabel *m_present;
    QLabel *m_absent;
    QLabel *m_late;
    QLabel *m_remaining;
};
