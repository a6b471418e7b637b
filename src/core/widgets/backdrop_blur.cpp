#include "core/widgets/backdrop_blur.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr int downscale = 4;

// One box pass along a line of `count` pixels `step` apart: each becomes the mean of the
// 2 * radius + 1 around it, edge pixels repeated.
void boxLine(QRgb *line, int count, int step, int radius, std::vector<QRgb> &copy)
{
    copy.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        copy[size_t(i)] = line[i * step];
    const int window = 2 * radius + 1;
    int sum[4] = { 0, 0, 0, 0 };
    auto add = [&sum](QRgb pixel, int sign) {
        sum[0] += sign * qAlpha(pixel);
        sum[1] += sign * qRed(pixel);
        sum[2] += sign * qGreen(pixel);
        sum[3] += sign * qBlue(pixel);
    };
    auto at = [&copy, count](int i) { return copy[size_t(std::clamp(i, 0, count - 1))]; };
    for (int i = -radius; i <= radius; ++i)
        add(at(i), 1);
    for (int i = 0; i < count; ++i) {
        line[i * step] = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
        add(at(i - radius), -1);
        add(at(i + radius + 1), 1);
    }
}

} // namespace

BackdropBlur::BackdropBlur(QWidget &target, int radius)
    : QObject(&target)
    , m_target(target)
    , m_radius(radius)
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &BackdropBlur::refresh);
    target.installEventFilter(this);
}

void BackdropBlur::invalidate()
{
    m_refresh.start();
}

bool BackdropBlur::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        invalidate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void BackdropBlur::refresh()
{
    m_refresh.stop();
    const QSize full = m_target.size();
    if (full.isEmpty() || !m_target.window())
        return;
    // Rounded up, so that the image scaled back up covers the whole target. (QSize / int would
    // round to nearest and add a pixel.)
    const QSize covered(
        (full.width() + downscale - 1) / downscale, (full.height() + downscale - 1) / downscale);
    QImage small(covered, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.scale(1.0 / downscale, 1.0 / downscale);
        // Each ancestor paints only itself (no children), from the window down: what lies beneath
        // the target, and never the target or what it holds.
        QList<QWidget *> ancestors;
        for (QWidget *up = m_target.parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
            ancestors.prepend(up);
        for (QWidget *ancestor : ancestors) {
            // The whole area the image covers, so that its last column and row are not part blank.
            const QRect beneath(m_target.mapTo(ancestor, QPoint(0, 0)), covered * downscale);
            ancestor->render(&painter, QPoint(0, 0), QRegion(beneath), QWidget::DrawWindowBackground);
        }
    }
    m_backdrop = blurred(std::move(small), std::max(1, m_radius / downscale));
    m_target.update();
}

void BackdropBlur::paint(QPainter &painter, const QPainterPath &shape) const
{
    if (m_backdrop.isNull())
        return;
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Where the target's size is no multiple of the downscale, the image reaches past it: only
    // the part over the target is drawn, so that nothing is squeezed out of place.
    const QRectF over(0, 0, qreal(m_target.width()) / downscale, qreal(m_target.height()) / downscale);
    painter.drawImage(QRectF(m_target.rect()), m_backdrop, over);
    painter.restore();
}

QImage BackdropBlur::blurred(QImage image, int radius)
{
    if (image.isNull() || radius < 1)
        return image;
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const int stride = int(image.bytesPerLine() / sizeof(QRgb));
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    std::vector<QRgb> copy;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxLine(pixels + y * stride, width, 1, radius, copy);
        for (int x = 0; x < width; ++x)
            boxLine(pixels + x, height, stride, radius, copy);
    }
    return image;
}
