/*
 * Shows a list of entries as a ring of coloured slices with a legend beside it. The ring is two
 * pie series with the same slices in the same order: a base ring, and a thicker copy above it that
 * stays see-through except for the touched slice. New data and theme changes go through render(),
 * which refills both series, styles them and rebuilds the legend; pointer moves only change the
 * touched index and restyle. Entry i, slice i of both series and legend row i belong together, so
 * their order must stay the same.
 */
#include "shared/widgets/student_distribution_chart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

#include <cmath>

#include "core/fonts/app_fonts.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/color_swatch.h"
#include "shared/widgets/layout_clearing.h"

namespace {

// The ring: a hole of radius 30, slices 40 thick, the touched one 50; the box holds the grown
// ring whole.
constexpr int kBox = 160;
constexpr qreal kHole = 30;
constexpr qreal kThickness = 40;
// Decides the box size: 2 * (30 + 50) = 160, so kBox has to grow along with this value.
constexpr qreal kGrownThickness = 50;

QFont cairo(int pixelSize, int weight)
{
    QFont f(AppFonts::cairo);
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

// A one-line label that ends in an ellipsis when it does not fit.
class ElidedLabel final : public QLabel
{
public:
    ElidedLabel(const QString &text, QWidget *parent)
        : QLabel(parent)
        , m_full(text)
    {
        // Ignoring the text's own width lets the layout make the label narrower than its text;
        // refresh() then cuts the text to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
        // A screen reader reads the whole text, also while it shows cut.
        setAccessibleName(text);
    }
    QString fullText() const { return m_full; }

protected:
    // Arabic stage names stay on the start side in a left-to-right layout too.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // A change of direction alone brings no resize, so the alignment is renewed here.
        if (event->type() == QEvent::LayoutDirectionChange)
            refresh();
    }

private:
    void refresh()
    {
        // AlignAbsolute stops Qt from mirroring the flag in a right-to-left layout, which would
        // turn AlignRight back into left.
        setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
            | Qt::AlignAbsolute | Qt::AlignVCenter);
        // Cuts from m_full, not from the shown text, so a label that becomes wider gets its lost
        // letters back.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width()));
    }

    QString m_full;
};

} // namespace

QColor DistributionChartScale::sliceColor(int index)
{
    // index must be 0 or more, as -1 % 4 stays -1 in C++. Index 5 gives 5 % 4 = 1, the second
    // colour.
    static const QColor colors[] = { QColor(0x3B82F6), QColor(0x8B5CF6), QColor(0x22C55E), QColor(0xF59E0B) };
    return colors[index % 4];
}

QString DistributionChartScale::sliceText(double percentage)
{
    // Halves round away from zero: 12.5 gives "13%". Each share rounds alone, so three of 33.3
    // read 33% and add up to 99.
    return QString::number(std::lround(percentage)) + QLatin1Char('%');
}

QColor DistributionChartScale::sliceTextColor(int index)
{
    return index % 4 == 3 ? QColor(Qt::black) : QColor(Qt::white);
}

StudentDistributionChart::StudentDistributionChart(const QList<QVariantMap> &data, QWidget *parent)
    : ChartCard(QStringLiteral("توزيع الطلاب حسب المرحلة"), 16, parent)
    , m_data(data)
    , m_view(new QChartView(new QChart, this))
    , m_ring(new QPieSeries(this))
    , m_grown(new QPieSeries(this))
    , m_legend(new QWidget(this))
    , m_legendRows(new QVBoxLayout(m_legend))
{
    setObjectName(QStringLiteral("studentDistributionChart"));
    m_view->setObjectName(QStringLiteral("distributionRing"));
    m_view->setFixedSize(kBox, kBox);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent;"));
    m_view->setBackgroundBrush(Qt::NoBrush);
    m_view->setLayoutDirection(Qt::LeftToRight);

    QChart *chart = m_view->chart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    // Without margins the plot area fills the box; the ring sizes below are fractions of that
    // area.
    chart->setMargins(QMargins());
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    const qreal diameter = kBox;
    // Both holes come to 60 / 160 = 0.375, the base ring to 140 / 160 = 0.875 and the grown one to
    // 160 / 160 = 1.
    m_ring->setHoleSize(2 * kHole / diameter);
    m_ring->setPieSize(2 * (kHole + kThickness) / diameter);
    m_grown->setHoleSize(2 * kHole / diameter);
    m_grown->setPieSize(2 * (kHole + kGrownThickness) / diameter);
    chart->addSeries(m_ring);
    chart->addSeries(m_grown);
    // The grown copy lies on top, so it is the one the pointer meets.
    connect(m_grown, &QPieSeries::hovered, this, [this](QPieSlice *slice, bool state) {
        setTouchedIndex(state ? int(m_grown->slices().indexOf(slice)) : -1);
    });

    m_legendRows->setContentsMargins(0, 0, 0, 0);
    m_legendRows->setSpacing(8);

    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(m_view, 0, Qt::AlignVCenter);
    rowLayout->addSpacing(20);
    rowLayout->addWidget(m_legend, 1, Qt::AlignVCenter);
    setBody(row);
    // Also does the first fill, through render(), so the series and the legend layout must exist
    // by now.
    applyTheme();
}

void StudentDistributionChart::setData(const QList<QVariantMap> &data)
{
    // m_touched stays: if it was 3 and the new list has two entries, no slice matches and none
    // shows grown.
    m_data = data;
    render();
}

void StudentDistributionChart::setTouchedIndex(int index)
{
    if (m_touched == index)
        return;
    m_touched = index;
    // Only restyles, because this can run inside a slice's hovered signal, and render() would
    // delete that slice meanwhile.
    styleSlices();
}

int StudentDistributionChart::legendRowCount() const
{
    // Rows are set apart by layout spacing, not spacer items, so items and rows are the same
    // number.
    return m_legendRows->count();
}

void StudentDistributionChart::applyTheme()
{
    ChartCard::applyTheme();
    if (m_ring)
        render();
}

void StudentDistributionChart::render()
{
    m_ring->clear();
    m_grown->clear();
    for (int i = 0; i < m_data.size(); ++i) {
        const double percentage = m_data.at(i).value(QStringLiteral("percentage")).toDouble();
        const QString text = DistributionChartScale::sliceText(percentage);
        for (QPieSeries *series : { m_ring, m_grown }) {
            // A negative share becomes 0 but is still appended, which keeps the indexes aligned.
            // The series scales by the sum: shares of 20 and 30 alone would fill 2/5 and 3/5 of
            // the ring while reading 20% and 30%.
            QPieSlice *slice = series->append(text, qMax(0.0, percentage));
            slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            slice->setLabelColor(DistributionChartScale::sliceTextColor(i));
        }
    }
    styleSlices();
    rebuildLegend();
}

// The touched slice shows in the grown ring on top; the others in the base ring.
void StudentDistributionChart::styleSlices()
{
    const bool dark = ThemeManager::instance().isDark();
    // The gap between slices is a line in the card's own colour.
    const QPen gap(QColor(dark ? 0x1F2937 : 0xFFFFFF), 2);
    const QList<QPieSlice *> ring = m_ring->slices();
    const QList<QPieSlice *> grown = m_grown->slices();
    for (int i = 0; i < ring.size() && i < grown.size(); ++i) {
        const bool touched = i == m_touched;
        // A slice of value 0 has no area, so its label would land on a neighbour.
        const bool visible = ring.at(i)->value() > 0;
        ring.at(i)->setPen(gap);
        ring.at(i)->setBrush(DistributionChartScale::sliceColor(i));
        ring.at(i)->setLabelFont(cairo(12, 700));
        ring.at(i)->setLabelVisible(!touched && visible);
        grown.at(i)->setPen(touched ? gap : QPen(Qt::NoPen));
        // Untouched grown slices are transparent rather than removed, so they keep reporting the
        // pointer.
        grown.at(i)->setBrush(touched ? DistributionChartScale::sliceColor(i) : QColor(Qt::transparent));
        grown.at(i)->setLabelFont(cairo(14, 700));
        grown.at(i)->setLabelVisible(touched && visible);
    }
}

void StudentDistributionChart::rebuildLegend()
{
    LayoutClearing::clearNow(m_legendRows);
    for (int i = 0; i < m_data.size(); ++i) {
        const QVariantMap &entry = m_data.at(i);
        auto *line = new QWidget(m_legend);
        line->setObjectName(QStringLiteral("legendRow%1").arg(i));
        auto *square = new ColorSwatch(DistributionChartScale::sliceColor(i), 12, line);
        auto *stage = new ElidedLabel(entry.value(QStringLiteral("stage")).toString(), line);
        stage->setObjectName(QStringLiteral("legendStage"));
        stage->setFont(cairo(12, 400));
        StyleRole::set(stage, StyleRole::mutedText);
        auto *count = new QLabel(entry.value(QStringLiteral("count")).toString(), line);
        count->setObjectName(QStringLiteral("legendCount"));
        count->setFont(cairo(14, 600));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(square);
        row->addSpacing(8);
        // The stretch gives the stage name the spare width, while the count keeps its own.
        row->addWidget(stage, 1);
        row->addWidget(count);
        m_legendRows->addWidget(line);
    }
}
