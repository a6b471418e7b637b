#include "shared/widgets/qr_view.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

#include "core/widgets/screen_util.h"

namespace {

constexpr QRgb darkModule = 0xFF1A1A1A;

// Whether the module at (x, y) belongs to one of the three 7x7 finder patterns.
bool inFinder(int x, int y, int count)
{
    const bool left = x < 7;
    const bool top = y < 7;
    const bool right = x >= count - 7;
    const bool bottom = y >= count - 7;
    return (left && top) || (right && top) || (left && bottom);
}

} // namespace

QrView::QrView(const QString &payload, qreal designSize, const QColor &finderColor, QWidget *parent)
    : QWidget(parent)
    , m_payload(payload)
    , m_designSize(designSize)
    , m_finderColor(finderColor)
{
    setObjectName(QStringLiteral("qrView"));
    const int side = int(ScreenUtil::r(m_designSize));
    setFixedSize(side, side);
    encode();
}

void QrView::setPayload(const QString &payload)
{
    if (payload == m_payload)
        return;
    m_payload = payload;
    encode();
    update();
}

void QrView::setFinderColor(const QColor &color)
{
    m_finderColor = color;
    update();
}

QSize QrView::sizeHint() const
{
    const int side = int(ScreenUtil::r(m_designSize));
    return { side, side };
}

void QrView::encode()
{
    m_modules = QImage();
    const QByteArray bytes = m_payload.toUtf8();
    if (bytes.isEmpty())
        return;
    // Level M, as scanners at a desk read it well from a screen; the version grows with the payload.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return;
    const int count = code->width;
    m_modules = QImage(count, count, QImage::Format_ARGB32);
    m_modules.fill(Qt::white);
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < count; ++x) {
            // The lowest bit of each byte says whether the module is dark.
            if (code->data[y * count + x] & 1)
                m_modules.setPixel(x, y, darkModule);
        }
    }
}

void QrView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int count = m_modules.width();
    if (count == 0)
        return;
    const qreal module = qreal(qMin(width(), height())) / (count + 2 * quietZoneModules);
    const QPointF origin((width() - module * count) / 2, (height() - module * count) / 2);
    painter.setPen(Qt::NoPen);
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < count; ++x) {
            if (m_modules.pixel(x, y) != darkModule)
                continue;
            painter.setBrush(inFinder(x, y, count) ? m_finderColor : QColor::fromRgba(darkModule));
            // Neighbouring modules overlap by a hair so no seam shows between them.
            painter.drawRect(
                QRectF(origin.x() + x * module, origin.y() + y * module, module + 0.5, module + 0.5));
        }
    }
}
