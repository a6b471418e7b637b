/*
 * Draws two bars for each entry, present on the left and absent on the right, with a tooltip for
 * the bar under the pointer. render() turns the data into axis ranges, grid colour and labels for
 * the canvas, which calls back into paintBars() to draw the bars over it. barRect() serves both
 * the painting and the pointer test, so the two agree on where a bar is. It depends on the ranges
 * render() has set, so new data has to pass through there.
 */
#include "shared/widgets/weekly_attendance_chart.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QValueAxis>

#include "core/fonts/app_fonts.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/chart_canvas.h"
#include "shared/widgets/color_swatch.h"

namespace {

const QColor kPresent(0x22C55E);
const QColor kAbsent(0xEF4444);
constexpr qreal kBarWidth = 12;
constexpr qreal kBarGap = 2;
constexpr qreal kBarRadius = 4;

QColor alpha(QColor c, qreal opacity)
{
    c.setAlphaF(opacity);
    return c;
}

// A 12 x 12 rounded square in the series colour, a gap and the label.
QWidget *legendItem(const QColor &color, const QString &label, QWidget *parent)
{
    auto *item = new QWidget(parent);
    auto *square = new ColorSwatch(color, 12, item);
    auto *text = new QLabel(label, item);
    StyleRole::set(text, StyleRole::mutedText);
    QFont f(AppFonts::cairo);
    f.setPixelSize(11);
    text->setFont(f);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(square);
    row->addWidget(text);
    return item;
}

int countOf(const QVariantMap &entry, const char *key)
{
    // A missing or non-numeric entry counts as 0.
    return entry.value(QLatin1String(key)).toInt();
}

} // namespace

// Leaves room above the tallest bar: a largest count of 23 gives (138 + 4) / 5 = 28. An empty list
// or all zeros gives 10, so the axis never has zero height.
int AttendanceChartScale::maxY(const QList<int> &counts)
{
    int largest = 0;
    for (const int count : counts)
        largest = std::max(largest, count);
    // 1.2 x largest rounded up, worked out in whole numbers so no rounding error creeps in.
    return largest > 0 ? (largest * 6 + 4) / 5 : 10;
}

int AttendanceChartScale::interval(int maxY)
{
    // A fifth of maxY rounded up: 28 gives 32 / 5 = 6. The floor of 1 matters for a maxY of 0,
    // where a step of 0 would keep leftLabelValues() from ending.
    return std::max(1, (maxY + 4) / 5);
}

QList<int> AttendanceChartScale::leftLabelValues(int maxY, int interval)
{
    // interval must be above 0. With 28 and 6 the labels are 0, 6, 12, 18 and 24; the top gets one
    // only when it is a multiple of the step.
    QList<int> values;
    for (int v = 0; v <= maxY; v += interval)
        values.append(v);
    return values;
}

QString AttendanceChartScale::tooltipCount(bool present, const QVariant &count)
{
    return (present ? QStringLiteral("حاضر: ") : QStringLiteral("غائب: "))
        + QString::number(count.toLongLong());
}

WeeklyAttendanceChart::WeeklyAttendanceChart(const QList<QVariantMap> &data, QWidget *parent)
    : ChartCard(QStringLiteral("الحضور الأسبوعي"), 20, parent)
    , m_data(data)
    , m_canvas(new ChartCanvas(this))
{
    setObjectName(QStringLiteral("weeklyAttendanceChart"));
    m_canvas->setObjectName(QStringLiteral("attendanceCanvas"));
    m_canvas->setFixedHeight(200);
    m_canvas->setOverlayPainter([this](QPainter &p) { paintBars(p); });
    // Pointer events of a scroll area arrive at its viewport, so the filter sits there and not on
    // the canvas.
    m_canvas->viewport()->installEventFilter(this);

    titleRow()->addWidget(legendItem(kPresent, QStringLiteral("حاضر"), this));
    titleRow()->addSpacing(12);
    titleRow()->addWidget(legendItem(kAbsent, QStringLiteral("غائب"), this));

    setBody(m_canvas);
    applyTheme();
}

void WeeklyAttendanceChart::setData(const QList<QVariantMap> &data)
{
    m_data = data;
    render();
}

void WeeklyAttendanceChart::applyTheme()
{
    ChartCard::applyTheme();
    if (!m_canvas)
        return;
    // The canvas is given finished colours, so a theme change has to choose and set them again.
    render();
}

void WeeklyAttendanceChart::render()
{
    const bool dark = ThemeManager::instance().isDark();
    QList<int> counts;
    for (const QVariantMap &entry : std::as_const(m_data))
        counts << countOf(entry, "present") << countOf(entry, "absent");
    const int maxY = AttendanceChartScale::maxY(counts);
    const int step = AttendanceChartScale::interval(maxY);
    // Each entry gets a slot one unit wide, centred on its index: five entries span -0.5 to 4.5.
    // Counting an empty list as one keeps the span at -0.5 to 0.5 instead of zero width.
    m_canvas->setRanges(-0.5, qMax(qsizetype(1), m_data.size()) - 0.5, maxY, step);
    m_canvas->setGridColor(alpha(QColor(dark ? 0x374151 : 0xE2E8F0), 0.5));

    QList<ChartCanvas::Label> left;
    for (const int v : AttendanceChartScale::leftLabelValues(maxY, step))
        left.append({ double(v), QString::number(v) });
    m_canvas->setLeftLabels({ 40, 0, 10, QColor(dark ? 0x6B7280 : 0x94A3B8) }, left);

    QList<ChartCanvas::Label> bottom;
    for (int i = 0; i < m_data.size(); ++i)
        bottom.append(
            { double(i), ChartText::shortLabel(m_data.at(i).value(QStringLiteral("day")).toString()) });
    m_canvas->setBottomLabels({ 30, 8, 11, QColor(dark ? 0x9CA3AF : 0x64748B) }, bottom);
}

QRectF WeeklyAttendanceChart::barRect(int index, int bar) const
{
    if (index < 0 || index >= m_data.size())
        return {};
    const int value = countOf(m_data.at(index), bar == 0 ? "present" : "absent");
    const QPointF top = m_canvas->toWidget(index, value);
    const QPointF base = m_canvas->toWidget(index, 0);
    // Centres the pair on the entry with the gap in the middle: at x = 100 the present bar runs
    // from 87 to 99 and the absent one from 101 to 113.
    const qreal left = base.x() - kBarWidth - kBarGap / 2 + bar * (kBarWidth + kBarGap);
    return QRectF(QPointF(left, top.y()), QPointF(left + kBarWidth, base.y()));
}

void WeeklyAttendanceChart::paintBars(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_data.size(); ++i) {
        for (int bar = 0; bar < 2; ++bar) {
            const QRectF r = barRect(i, bar);
            // A count of 0 puts top and base at the same height, which leaves nothing to fill.
            if (r.height() <= 0)
                continue;
            // Only the top corners are rounded: round all four, then square off the bottom.
            const qreal radius = qMin(kBarRadius, r.height());
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            path.addRect(r.adjusted(0, r.height() / 2, 0, 0));
            // Under the default odd-even rule the overlap of the two shapes would stay empty. The
            // rule must be set before simplified(), which uses it to merge them into one outline.
            path.setFillRule(Qt::WindingFill);
            p.fillPath(path.simplified(), bar == 0 ? kPresent : kAbsent);
        }
    }
}

QString WeeklyAttendanceChart::tooltipHtml(int index, int bar) const
{
    if (index < 0 || index >= m_data.size())
        return {};
    const QVariantMap &entry = m_data.at(index);
    const bool present = bar == 0;
    // The day is escaped so that markup in it shows as text. Passing all values to one arg() call
    // keeps a "%3" inside the day from being taken for a placeholder.
    return QStringLiteral(
        "<div dir=\"ltr\" align=\"center\"><span style=\"font-weight:700; color:%1;\">%2</span><br/>"
        "<span style=\"color:%3; font-size:12px;\">%4</span></div>")
        .arg(ThemeManager::instance().theme().components.text.name(),
            entry.value(QStringLiteral("day")).toString().toHtmlEscaped(),
            (present ? kPresent : kAbsent).name(),
            AttendanceChartScale::tooltipCount(
                present, entry.value(present ? QStringLiteral("present") : QStringLiteral("absent"))));
}

bool WeeklyAttendanceChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas->viewport() && event->type() == QEvent::MouseMove) {
        const QPointF at = static_cast<QMouseEvent *>(event)->position();
        for (int i = 0; i < m_data.size(); ++i) {
            for (int bar = 0; bar < 2; ++bar) {
                // The margin of 4 above gives even a bar of height 0 a strip to point at, so its
                // tooltip can appear. The side margins of 1 meet in the gap, where the present bar
                // is tested first and wins.
                if (barRect(i, bar).adjusted(-1, -4, 1, 0).contains(at)) {
                    QToolTip::showText(static_cast<QMouseEvent *>(event)->globalPosition().toPoint(),
                        tooltipHtml(i, bar), m_canvas);
                    // false lets the canvas handle the move as well.
                    return false;
                }
            }
        }
        QToolTip::hideText();
    }
    return ChartCard::eventFilter(watched, event);
}
