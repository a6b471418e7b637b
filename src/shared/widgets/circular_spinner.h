#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// An endless circular progress arc. Turns while shown; AppButton paints the same arc itself.
class CircularSpinner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CircularSpinner)
public:
    explicit CircularSpinner(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setDiameter(int pixels);
    void setStrokeWidth(qreal width);
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return { m_diameter, m_diameter }; }

    // One frame of the arc at `phase` (0..1 of a turn), inside `rect`.
    static void paintArc(
        QPainter &painter, const QRectF &rect, const QColor &color, qreal strokeWidth, qreal phase);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color { 0x3B82F6 };
    int m_diameter = 36;
    qreal m_strokeWidth = 4.0;
    QVariantAnimation *m_turn;
};
