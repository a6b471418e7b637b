#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>

class QPainter;
class QPainterPath;
class QWidget;

// Frosted glass for a widget: what its ancestors paint behind it, blurred. The backdrop is
// rendered at a quarter of the widget's size and blurred once, then kept until the widget is
// resized, moved, restyled or told that its backdrop changed; a paint only scales the kept image
// up, so a frame costs a small image drawn, not a blur.
class BackdropBlur final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackdropBlur)
public:
    // `radius` is the blur's reach in the widget's own pixels.
    explicit BackdropBlur(QWidget &target, int radius = 16);

    // Takes the backdrop again once control returns to the event loop.
    void invalidate();
    // Draws the blurred backdrop over the target's rectangle, inside `shape`; nothing before the
    // first backdrop was taken.
    void paint(QPainter &painter, const QPainterPath &shape) const;
    // Takes and blurs the backdrop now (what the event loop does after `invalidate`).
    void refresh();

    const QImage &backdrop() const { return m_backdrop; }

    // `image` blurred by three box passes of `radius` pixels (close to a Gaussian), edges clamped.
    static QImage blurred(QImage image, int radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_target;
    int m_radius;
    QImage m_backdrop;
    QTimer m_refresh;
};
