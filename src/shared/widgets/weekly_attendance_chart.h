#pragma once

#include <QList>
#include <QRectF>
#include <QVariantMap>

#include "shared/widgets/chart_card.h"

class ChartCanvas;

// The numbers of the attendance chart, kept apart from the drawing.
namespace AttendanceChartScale {

// 1.2 times the largest count, rounded up, or 10 when every count is 0 (or there are none).
int maxY(const QList<int> &counts);
// Grid lines and left labels: a fifth of the range, rounded up.
int interval(int maxY);
// 0, interval, 2 x interval ... up to maxY.
QList<int> leftLabelValues(int maxY, int interval);
// The count line of a bar's tooltip: "حاضر: 12" for the first bar, "غائب: 3" for the second.
QString tooltipCount(bool present, const QVariant &count);

} // namespace AttendanceChartScale

// Present and absent students per day as pairs of bars, with a legend. Each entry: "day" (label
// text), "present" and "absent" (whole numbers).
class WeeklyAttendanceChart final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeeklyAttendanceChart)
public:
    explicit WeeklyAttendanceChart(const QList<QVariantMap> &data, QWidget *parent = nullptr);

    void setData(const QList<QVariantMap> &data);
    ChartCanvas *canvas() const { return m_canvas; }
    // Where bar `bar` (0 present, 1 absent) of entry `index` stands, in the canvas's coordinates.
    QRectF barRect(int index, int bar) const;
    // The tooltip of one bar, as rich text.
    QString tooltipHtml(int index, int bar) const;

protected:
    void applyTheme() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void paintBars(QPainter &painter) const;

    QList<QVariantMap> m_data;
    ChartCanvas *m_canvas;
};
