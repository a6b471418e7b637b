#pragma once

#include <QColor>
#include <QWidget>

class QrView;

// The white rounded card around the centre's QR code. Its card breathes with `setScale` while the
// code itself keeps its size, so a phone held to the screen never loses focus on it.
class QrPulseCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrPulseCard)
public:
    QrPulseCard(qreal qrDesignSize, const QColor &finderColor, QWidget *parent = nullptr);

    QrView *qrView() const { return m_qr; }
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QrView *m_qr;
    qreal m_scale = 1.0;
};

// A ring filled to a fraction, clockwise from the top, in one colour over a faint track.
class CountdownRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountdownRing)
public:
    explicit CountdownRing(int side, QWidget *parent = nullptr);

    qreal fraction() const { return m_fraction; }
    QColor color() const { return m_color; }
    void setProgress(qreal fraction, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_fraction = 1.0;
    QColor m_color;
};
