#pragma once

#include <QList>
#include <QVariantMap>

#include "shared/widgets/chart_card.h"

class QHBoxLayout;

// "تطور الإيرادات (آخر 6 أشهر)": one column per month from the starting side, each its amount, its
// bar on a common base line and its month's name.
class RevenueTrendCard final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueTrendCard)
public:
    // The least bar, in logical pixels; the tallest bar and the area, in scaled units.
    static constexpr int leastBar = 10;
    static constexpr double tallestBar = 120;
    static constexpr double area = 150;

    explicit RevenueTrendCard(QWidget *parent = nullptr);

    void setTrend(const QList<QVariantMap> &months);

    // The bars' heights for these revenues against the highest of them, `tallest` for the highest.
    static QList<int> barHeights(const QList<double> &revenues, int tallest);

private:
    QHBoxLayout *m_columns;
};
