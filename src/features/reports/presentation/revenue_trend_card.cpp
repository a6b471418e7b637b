/*
 * Shows monthly revenues as columns whose bars are scaled against the highest month of the list.
 * setTrend drops the old columns, reads the revenues, has barHeights turn them into pixels and
 * builds one column per month in list order. The body's height is set once in the constructor,
 * while the bars are scaled anew at each setTrend.
 */
#include "features/reports/presentation/revenue_trend_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/widgets/screen_util.h"
#include "features/reports/presentation/financial_dashboard_view.h"
#include "shared/widgets/layout_clearing.h"

RevenueTrendCard::RevenueTrendCard(QWidget *parent)
    : ChartCard(QStringLiteral("تطور الإيرادات (آخر 6 أشهر)"), 16, parent)
    , m_columns(nullptr)
{
    setObjectName(QStringLiteral("revenueTrendCard"));
    auto *body = new QWidget;
    // Only the area follows the screen scale; the 44 on top are plain pixels. At a scale of 1 the
    // body is 194 high.
    body->setFixedHeight(qRound(ScreenUtil::w(area)) + 44);
    m_columns = new QHBoxLayout(body);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(8);
    setBody(body);
}

// With a tallest of 120, revenues of 1000, 500 and 20 give 120, 60 and 10, the last raised from 2
// to leastBar. When no revenue is above 0 each bar gets leastBar, which also avoids dividing by
// zero. `tallest` must not be below leastBar, as std::clamp needs ordered bounds.
QList<int> RevenueTrendCard::barHeights(const QList<double> &revenues, int tallest)
{
    const double scale = revenues.isEmpty() ? 1 : *std::max_element(revenues.cbegin(), revenues.cend());
    QList<int> heights;
    for (const double revenue : revenues)
        heights.append(
            scale > 0 ? std::clamp(qRound(revenue / scale * tallest), leastBar, tallest) : leastBar);
    return heights;
}

void RevenueTrendCard::setTrend(const QList<QVariantMap> &months)
{
    LayoutClearing::clearNow(m_columns);
    // Revenues and heights keep the order and length of `months`, so one index serves all three
    // below. A month without a revenue counts as 0.
    QList<double> revenues;
    for (const QVariantMap &month : months)
        revenues.append(month.value(QStringLiteral("revenue")).toDouble());
    const QList<int> heights = barHeights(revenues, qRound(ScreenUtil::w(tallestBar)));
    for (qsizetype i = 0; i < months.size(); ++i) {
        auto *column = new QWidget;
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto *amount = new QLabel(FinancialDashboardView::_formatNumber(revenues[i]));
        amount->setObjectName(QStringLiteral("trendAmount"));
        amount->setAlignment(Qt::AlignHCenter);
        auto *bar = new QFrame;
        bar->setObjectName(QStringLiteral("trendBar"));
        bar->setFixedHeight(heights[i]);
        bar->setMinimumWidth(18);
        bar->setStyleSheet(
            QStringLiteral("QFrame#trendBar { border-top-left-radius: 6px; border-top-right-radius: 6px;"
                           " background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                           " stop:0 #6366F1, stop:1 #8B5CF6); }"));
        auto *name = new QLabel(months[i].value(QStringLiteral("monthName")).toString());
        name->setObjectName(QStringLiteral("trendMonth"));
        name->setAlignment(Qt::AlignHCenter);
        // The stretch above takes the spare height and pushes amount, bar and name to the bottom,
        // so bars of different heights stand on one line.
        stack->addStretch(1);
        stack->addWidget(amount);
        stack->addWidget(bar);
        stack->addWidget(name);
        m_columns->addWidget(column, 1);
    }
}
