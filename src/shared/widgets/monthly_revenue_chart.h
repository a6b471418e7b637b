#pragma once

#include <QList>
#include <QVariantMap>

#include "shared/widgets/chart_card.h"

class ChartCanvas;
class QAreaSeries;
class QLineSeries;
class QScatterSeries;

// The numbers of the revenue chart, kept apart from the drawing.
namespace RevenueChartScale {

// 1.2 times the largest revenue above 0, or 10000 when none is.
double maxY(const QList<double> &revenues);
// Grid lines and left labels: every fifth of the range.
double interval(double maxY);
// 0 to the last entry; a list of one entry or none still gets a range that runs forwards.
QPair<double, double> xRange(int count);
// Left label: nothing at 0, thousands with "k" from 1000, the number itself below; `decimals`
// digits after the point with the rest cut off, trailing zeros dropped (2400 gives 2k at 0, 2.4k at 1).
QString leftLabel(double value, int decimals = 0);
// The labels of the six grid lines from 0 to maxY, with the fewest decimals that tell every line
// from its neighbours (a range of 1800 reads 360, 720, 1k, 1.4k, 1.8k rather than 1k three times).
QStringList leftLabels(double maxY);
// The amount line of a point's tooltip: "12.5 ألف ج" from 1000, "750.0 ج" below.
QString tooltipAmount(const QVariant &revenue);

} // namespace RevenueChartScale

// Revenue per month as a line with dots and a filled area. Each entry: "month" (label text) and
// "revenue" (a number), oldest first.
class MonthlyRevenueChart final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MonthlyRevenueChart)
public:
    explicit MonthlyRevenueChart(const QList<QVariantMap> &data, QWidget *parent = nullptr);

    void setData(const QList<QVariantMap> &data);
    ChartCanvas *canvas() const { return m_canvas; }
    // The tooltip of entry `index`, as rich text.
    QString tooltipHtml(int index) const;

protected:
    void applyTheme() override;

private:
    void render();
    void showTooltip(const QPointF &point, bool hovering);

    QList<QVariantMap> m_data;
    ChartCanvas *m_canvas;
    QLineSeries *m_line;
    QLineSeries *m_baseline;
    QAreaSeries *m_area;
    QScatterSeries *m_dots;
};
