#pragma once

#include <QColor>
#include <QList>
#include <QVariantMap>

#include "shared/widgets/chart_card.h"

class QChartView;
class QPieSeries;
class QPieSlice;
class QVBoxLayout;

// The numbers and texts of the distribution chart, kept apart from the drawing.
namespace DistributionChartScale {

// Entry i takes colour i modulo 4: blue, violet, green, amber.
QColor sliceColor(int index);
// The text inside a slice: the percentage without decimals and "%" (33.3 gives "33%").
QString sliceText(double percentage);
// Black on the amber slice, white on the others.
QColor sliceTextColor(int index);

} // namespace DistributionChartScale

// Students per grade stage as a ring with a legend. Each entry: "stage" and "count" (shown as
// text) and "percentage" (the stage's share of 100). The slice under the pointer grows.
class StudentDistributionChart final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentDistributionChart)
public:
    explicit StudentDistributionChart(const QList<QVariantMap> &data, QWidget *parent = nullptr);

    // A new list keeps the touched slice.
    void setData(const QList<QVariantMap> &data);
    int touchedIndex() const { return m_touched; }
    // What the ring does when the pointer moves over a slice (its index) or leaves (-1).
    void setTouchedIndex(int index);
    int legendRowCount() const;
    // The ring, and its grown copy on top that shows the touched slice and meets the pointer.
    QPieSeries *ringSeries() const { return m_ring; }
    QPieSeries *grownRingSeries() const { return m_grown; }

protected:
    void applyTheme() override;

private:
    void render();
    void styleSlices();
    void rebuildLegend();

    QList<QVariantMap> m_data;
    int m_touched = -1;
    QChartView *m_view;
    QPieSeries *m_ring;
    QPieSeries *m_grown;
    QWidget *m_legend;
    QVBoxLayout *m_legendRows;
};
