#pragma once

#include <QChartView>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>

#include <functional>

class QLineSeries;
class QValueAxis;

// The drawing area the dashboard charts share: a Qt chart with fixed ranges, horizontal grid
// lines only, no frame, and axis labels written by the caller into reserved strips on the left
// and at the bottom. Charts stay left to right in every layout, as axes read that way.
class ChartCanvas final : public QChartView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartCanvas)
public:
    struct Label
    {
        double at = 0;
        QString text;
    };
    struct Strip
    {
        int size = 0; // width of the left strip, height of the bottom strip
        int gap = 0; // between the plot and the labels
        int fontSize = 10;
        QColor color;
    };

    explicit ChartCanvas(QWidget *parent = nullptr);

    void setRanges(double minX, double maxX, double maxY, double gridInterval);
    void setGridColor(const QColor &color);
    void setLeftLabels(const Strip &strip, const QList<Label> &labels);
    void setBottomLabels(const Strip &strip, const QList<Label> &labels);
    const QList<Label> &leftLabels() const { return m_leftLabels; }
    const QList<Label> &bottomLabels() const { return m_bottomLabels; }
    QValueAxis *axisX() const { return m_axisX; }
    QValueAxis *axisY() const { return m_axisY; }

    // Extra drawing over the plot (bars that Qt Charts cannot round), in widget coordinates.
    void setOverlayPainter(std::function<void(QPainter &)> paint) { m_overlay = std::move(paint); }
    // A point of the plot in widget coordinates.
    QPointF toWidget(double x, double y) const;
    // Where a bottom label is written: centred under its position, moved inwards where that would
    // run past the widget's edge.
    QRectF bottomLabelRect(const Label &label) const;

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void layoutPlot();

    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    QLineSeries *m_reference;
    Strip m_leftStrip;
    Strip m_bottomStrip;
    QList<Label> m_leftLabels;
    QList<Label> m_bottomLabels;
    std::function<void(QPainter &)> m_overlay;
};
