#pragma once

#include <QWidget>

#include "core/theme/tone_colors.h"
#include "shared/models/group_models.h"

class QFrame;
class QLabel;
class QProgressBar;

// The figures of one group: how full it is (current, maximum, free places, percentage and a bar
// that turns red at capacity) and, when it has a fee, the month's expected revenue.
class GroupStatisticsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupStatisticsTab)
public:
    explicit GroupStatisticsTab(QWidget *parent = nullptr);

    void setGroup(const Group &group);

private:
    QWidget *_buildStatItem(const QString &label, Tone tone, const QString &name, QLabel **value);
    QWidget *_buildRevenueItem(const QString &label, const QString &name, QLabel **amount);
    void applyTheme();

    bool m_isFull = false;
    QProgressBar *m_bar;
    QLabel *m_current = nullptr;
    QLabel *m_max = nullptr;
    QLabel *m_free = nullptr;
    QLabel *m_percent = nullptr;
    QFrame *m_revenueCard = nullptr;
    QLabel *m_monthly = nullptr;
    QLabel *m_perStudent = nullptr;
    QList<std::pair<QLabel *, Tone>> m_toned;
};
