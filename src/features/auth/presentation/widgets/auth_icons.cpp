/*
 * Turns the SVG files in the resources into single-colour pixmaps and icons. Both ways go through
 * render(): pixmap() reads the file and draws at once, while icon() wraps the name and colour in
 * an engine that loads the file at the first drawing and caches each result.
 */
#include "features/auth/presentation/widgets/auth_icons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace {

QString fileOf(const QString &name)
{
    return QStringLiteral(":/icons/auth/%1.svg").arg(name);
}

QPixmap render(QSvgRenderer &renderer, int size, const QColor &color, qreal devicePixelRatio)
{
    // Rounded up so that a fractional ratio cuts nothing off: 17 at 1.5 is 25.5 and becomes 26
    // pixels.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QPixmap pm(pixels, pixels);
    pm.fill(Qt::transparent);
    if (!renderer.isValid())
        return pm;
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // SourceIn keeps the alpha of the drawn shape and replaces its colour, so the colours in the
    // file do not matter, only its coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pm.rect(), color);
    painter.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

// Renders the coloured icon at each size asked of it, once per size and state of the widget.
class TintedIconEngine final : public QIconEngine
{
public:
    TintedIconEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(std::move(color))
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        if (side <= 0)
            return {};
        // The mode takes the low eight bits and the side the rest: side 24 disabled (mode 1) gives
        // 24 * 256 + 1 = 6145.
        const quint64 key = (quint64(side) << 8) | quint64(mode);
        auto found = m_rendered.constFind(key);
        if (found != m_rendered.constEnd())
            return *found;
        if (!m_renderer)
            m_renderer = std::make_unique<QSvgRenderer>(fileOf(m_name));
        QPixmap pm = render(*m_renderer, side, m_color, 1.0);
        // A disabled or selected button shows its icon the way the style shows any other.
        if (mode != QIcon::Normal && qApp) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        m_rendered.insert(key, pm);
        return pm;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Asks for the pixmap in device pixels: a 20 pixel rect at ratio 2 fetches 40 and draws it
        // into the 20, without upscaling.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return { side, side };
    }

    // The copy starts with no renderer and an empty cache, and loads the file itself when first
    // drawn.
    QIconEngine *clone() const override { return new TintedIconEngine(m_name, m_color); }

private:
    QString m_name;
    QColor m_color;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QHash<quint64, QPixmap> m_rendered;
};

} // namespace

QPixmap AuthIcons::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    QSvgRenderer renderer(fileOf(name));
    return render(renderer, size, color, devicePixelRatio);
}

QIcon AuthIcons::icon(const QString &name, const QColor &color)
{
    return QIcon(new TintedIconEngine(name, color));
}
