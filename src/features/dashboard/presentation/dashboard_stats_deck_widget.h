#pragma once

#include <QColor>
#include <QIcon>
#include <QLinearGradient>
#include <QString>
#include <QWidget>

#include <optional>

#include "shared/models/models.h"

class CenterProvider;
class QVBoxLayout;
class WindowWidthWatcher;

// The dashboard's figures of the day: the next session and, for a manager, today's revenue as two
// large cards (stacked below 600 wide), then five general figures in a grid. It follows the centre
// context, since the manager's card comes and goes with the role.
class DashboardStatsDeckWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardStatsDeckWidget)
public:
    explicit DashboardStatsDeckWidget(CenterProvider &center, QWidget *parent = nullptr);

    // Shows `stats` with the general figures in `columns` columns, `spacing` apart both ways.
    void setStats(const DashboardStats &stats, int columns, int spacing);

private:
    // One card of the general figures, handed as it is to a StatCard.
    struct SecondaryStat
    {
        QString objectName;
        QString title;
        QString value;
        QIcon icon;
        QColor color;
        std::optional<double> change;
        bool isPositive;
        QString subtitle;
        QLinearGradient gradient;
    };

    void render();
    QWidget *_buildNextSessionHeroCard() const;
    QWidget *_buildRevenueHeroCard() const;
    QWidget *_buildSecondaryStatsGrid() const;
    QList<SecondaryStat> secondaryStats() const;

    CenterProvider &m_center;
    WindowWidthWatcher *m_width;
    QVBoxLayout *m_column;
    DashboardStats m_stats;
    int m_columns = 1;
    int m_spacing = 12;
};
