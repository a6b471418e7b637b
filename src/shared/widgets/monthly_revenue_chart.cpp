/*
 * Draws monthly revenue as a line with dots, a shaded area, axis labels and tooltips. The
 * RevenueChartScale functions work out ranges and texts from plain numbers, and render() passes
 * their results to the canvas and the series. New data and theme changes both end in render(),
 * which reads everything afresh from m_data; the series are made once and only their points are
 * replaced. A point's x is its entry's index, which is how a hovered point leads back to its
 * entry.
 */
#include "shared/widgets/monthly_revenue_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QCursor>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSet>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/chart_canvas.h"

namespace {

const QColor kLine(0x3B82F6);

QColor alpha(QColor c, qreal opacity)
{
    c.setAlphaF(opacity);
    return c;
}

} // namespace

double RevenueChartScale::maxY(const QList<double> &revenues)
{
    // Starting from 0 leaves an empty list, or one without a positive value, at the fixed 10000,
    // so the range never has zero height. A largest revenue of 5000 gives 6000.
    double largest = 0;
    for (const double revenue : revenues)
        largest = std::max(largest, revenue);
    return largest > 0 ? largest * 1.2 : 10000;
}

double RevenueChartScale::interval(double maxY)
{
    return maxY / 5;
}

QPair<double, double> RevenueChartScale::xRange(int count)
{
    if (count >= 2)
        return { 0, double(count - 1) };
    // A single point at x = 0 then sits in the middle of the range, where 0 to 0 would have no
    // width.
    return { -0.5, 0.5 };
}

QString RevenueChartScale::leftLabel(double value, int decimals)
{
    if (value == 0)
        return {};
    const bool thousands = value >= 1000;
    const double scale = std::pow(10.0, decimals);
    // The small allowance keeps 1.44 * 100 from cutting down to 143.
    const double cut = std::trunc((thousands ? value / 1000 : value) * scale + 1e-6) / scale;
    QString text = QString::number(cut, 'f', decimals);
    // Without this check a whole number would lose its own zeros, and 200 would read 2. With it,
    // 1.50 becomes 1.5 and 2.0 becomes 2.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return thousands ? text + QLatin1Char('k') : text;
}

QStringList RevenueChartScale::leftLabels(double maxY)
{
    constexpr int lines = 5;
    constexpr int mostDecimals = 6;
    QList<double> values;
    for (int k = 0; k <= lines; ++k)
        values.append(maxY * k / lines);
    // A label with "k" never reads like one without, so each kind takes the fewest decimals that
    // keep its own labels apart: 336, 672, 1k, 1.3k rather than 336.2, 672.4, 1k, 1.3k.
    const auto decimalsFor = [&values](bool thousands) {
        // Tries 0 to 5 decimals and settles for 6 if labels still coincide. For a maxY of 1800 the
        // thousands are 1080, 1440 and 1800: without decimals each reads 1k, while one decimal
        // gives 1k, 1.4k and 1.8k, so 1 is returned.
        for (int decimals = 0; decimals < mostDecimals; ++decimals) {
            QSet<QString> seen;
            bool apart = true;
            for (const double value : values) {
                if (value == 0 || (value >= 1000) != thousands)
                    continue;
                const QString text = leftLabel(value, decimals);
                apart = apart && !seen.contains(text);
                seen.insert(text);
            }
            if (apart)
                return decimals;
        }
        return mostDecimals;
    };
    const int plainDecimals = decimalsFor(false);
    const int thousandDecimals = decimalsFor(true);
    QStringList labels;
    for (const double value : std::as_const(values))
        labels.append(leftLabel(value, value >= 1000 ? thousandDecimals : plainDecimals));
    return labels;
}

QString RevenueChartScale::tooltipAmount(const QVariant &revenue)
{
    const double value = revenue.toDouble();
    // The amount is rounded here, whereas the axis labels cut: 12480 reads 12.5 in the tooltip and
    // would be 12.4k on the axis.
    if (value >= 1000)
        return QString::number(value / 1000, 'f', 1) + QStringLiteral(" ألف ج");
    return ChartText::numberText(revenue) + QStringLiteral(" ج");
}

MonthlyRevenueChart::MonthlyRevenueChart(const QList<QVariantMap> &data, QWidget *parent)
    : ChartCard(AppStrings::of().monthlyRevenue(), 20, parent)
    , m_canvas(new ChartCanvas(this))
    , m_line(new QLineSeries(this))
    , m_baseline(new QLineSeries(this))
    , m_area(new QAreaSeries(m_line, m_baseline))
    , m_dots(new QScatterSeries(this))
{
    setObjectName(QStringLiteral("monthlyRevenueChart"));
    m_canvas->setObjectName(QStringLiteral("revenueCanvas"));
    m_canvas->setFixedHeight(200);

    m_area->setPen(Qt::NoPen);
    m_area->setBrush(alpha(kLine, 0.10));
    m_line->setPen(QPen(kLine, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_dots->setMarkerSize(8);
    m_dots->setBrush(kLine);
    m_dots->setPen(QPen(Qt::white, 2));

    QChart *chart = m_canvas->chart();
    // Series are drawn in the order they are added, so the area lies beneath the line and the dots
    // on top. A series must be in the chart before an axis can be attached to it.
    for (QAbstractSeries *series : { static_cast<QAbstractSeries *>(m_area),
             static_cast<QAbstractSeries *>(m_line), static_cast<QAbstractSeries *>(m_dots) }) {
        chart->addSeries(series);
        series->attachAxis(m_canvas->axisX());
        series->attachAxis(m_canvas->axisY());
    }
    // The line reports hovering as well as the dots, so a tooltip also appears between two months.
    connect(m_dots, &QScatterSeries::hovered, this, &MonthlyRevenueChart::showTooltip);
    connect(m_line, &QLineSeries::hovered, this, &MonthlyRevenueChart::showTooltip);

    setBody(m_canvas);
    // Stored before applyTheme(), whose render() draws the first picture from it.
    m_data = data;
    applyTheme();
}

void MonthlyRevenueChart::setData(const QList<QVariantMap> &data)
{
    m_data = data;
    render();
}

void MonthlyRevenueChart::applyTheme()
{
    ChartCard::applyTheme();
    if (m_canvas)
        render();
}

void MonthlyRevenueChart::render()
{
    const bool dark = ThemeManager::instance().isDark();
    QList<double> revenues;
    for (const QVariantMap &entry : std::as_const(m_data))
        revenues.append(entry.value(QStringLiteral("revenue")).toDouble());

    const double maxY = RevenueChartScale::maxY(revenues);
    const double step = RevenueChartScale::interval(maxY);
    const auto [minX, maxX] = RevenueChartScale::xRange(int(revenues.size()));
    m_canvas->setRanges(minX, maxX, maxY, step);
    m_canvas->setGridColor(alpha(QColor(dark ? 0x374151 : 0xE2E8F0), 0.5));

    QList<ChartCanvas::Label> left;
    const QStringList leftTexts = RevenueChartScale::leftLabels(maxY);
    // There are six texts, so dividing by 5 puts the last at maxY and each of the others on a grid
    // line, a multiple of step.
    for (int k = 0; k < leftTexts.size(); ++k)
        left.append({ maxY * k / (leftTexts.size() - 1), leftTexts.at(k) });
    m_canvas->setLeftLabels({ 45, 0, 10, QColor(dark ? 0x6B7280 : 0x94A3B8) }, left);

    QList<ChartCanvas::Label> bottom;
    QList<QPointF> points, base;
    for (int i = 0; i < m_data.size(); ++i) {
        bottom.append(
            { double(i), ChartText::shortLabel(m_data.at(i).value(QStringLiteral("month")).toString()) });
        points.append(QPointF(i, revenues.at(i)));
        // A zero point for each entry gives the area a lower edge as long as its upper one.
        base.append(QPointF(i, 0));
    }
    m_canvas->setBottomLabels({ 30, 8, 10, QColor(dark ? 0x9CA3AF : 0x64748B) }, bottom);
    m_line->replace(points);
    m_baseline->replace(base);
    m_dots->replace(points);
}

QString MonthlyRevenueChart::tooltipHtml(int index) const
{
    if (index < 0 || index >= m_data.size())
        return {};
    const ComponentColors &colors = ThemeManager::instance().theme().components;
    const QVariantMap &entry = m_data.at(index);
    // The month is escaped because the tooltip is rich text, where a stray < could start a tag.
    // Passing all four strings to one arg() call fills the places in a single pass, so a %3 inside
    // the month stays as it is.
    return QStringLiteral(
        "<div dir=\"ltr\" align=\"center\"><span style=\"font-weight:700; color:%1;\">%2</span><br/>"
        "<span style=\"color:%3; font-size:12px;\">%4</span></div>")
        .arg(colors.text.name(), entry.value(QStringLiteral("month")).toString().toHtmlEscaped(),
            colors.accent.name(),
            RevenueChartScale::tooltipAmount(entry.value(QStringLiteral("revenue"))).toHtmlEscaped());
}

void MonthlyRevenueChart::showTooltip(const QPointF &point, bool hovering)
{
    if (!hovering) {
        QToolTip::hideText();
        return;
    }
    // On the line, x may fall between entries and goes to the nearest: 2.4 shows entry 2 and 2.6
    // entry 3. An index outside the list gives an empty text, which makes QToolTip hide.
    QToolTip::showText(QCursor::pos(), tooltipHtml(int(std::lround(point.x()))), m_canvas);
}
