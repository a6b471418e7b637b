/*
 * Holds the shared styling of the payments widgets: method and status lookups, style sheets for
 * choices, chips and pills, and the painted gradient band. Colours are taken from ToneColors when
 * a function is called and written into the sheet as fixed values, so a widget keeps them until it
 * is styled again. The band works differently: paintBand attaches a BandPainter, which draws the
 * gradient at each paint event of the widget.
 */
#include "features/payments/presentation/payments_style.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "core/theme/theme_manager.h"

namespace {

// Paints a gradient behind its widget; the widget's own children are drawn over it.
class BandPainter final : public QObject
{
public:
    // The band is the painter's parent and deletes it, so no one has to keep a pointer to it. The
    // band must not be null.
    BandPainter(QWidget *band, QColor start, QColor end, int radius)
        : QObject(band)
        , m_start(std::move(start))
        , m_end(std::move(end))
        , m_radius(radius)
    {
        band->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs before the band's own paint handler. The QPainter lives only inside this
        // block, because it must be finished before that handler opens one on the same widget.
        if (event->type() == QEvent::Paint) {
            auto *band = static_cast<QWidget *>(watched);
            QPainter painter(band);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF area = band->rect();
            QLinearGradient gradient(area.topLeft(), area.bottomRight());
            gradient.setColorAt(0, m_start);
            gradient.setColorAt(1, m_end);
            QPainterPath shape;
            shape.addRoundedRect(area, m_radius, m_radius);
            painter.fillPath(shape, gradient);
        }
        // The base class returns false, which lets the event go on to the band; returning true
        // would stop the widget's own painting.
        return QObject::eventFilter(watched, event);
    }

private:
    QColor m_start;
    QColor m_end;
    int m_radius;
};

} // namespace

namespace PaymentsStyle {

QList<PaymentMethod> methods()
{
    return { PaymentMethod::cash, PaymentMethod::vodafoneCash, PaymentMethod::bankTransfer,
        PaymentMethod::instaPay };
}

AppIcon methodIcon(PaymentMethod method)
{
    // InstaPay takes the price tag after the switch, as would a value outside the enumeration.
    switch (method) {
    case PaymentMethod::cash:
        return AppIcon::money;
    case PaymentMethod::vodafoneCash:
        return AppIcon::chat;
    case PaymentMethod::bankTransfer:
        return AppIcon::dashboard;
    case PaymentMethod::instaPay:
        break;
    }
    return AppIcon::priceTag;
}

Tone statusTone(PaymentStatus status)
{
    // Overdue shares the red fallback, so an unexpected value stands out rather than passing for
    // paid.
    switch (status) {
    case PaymentStatus::paid:
        return Tone::green;
    case PaymentStatus::partial:
        return Tone::orange;
    case PaymentStatus::pending:
        return Tone::purple;
    case PaymentStatus::overdue:
        break;
    }
    return Tone::red;
}

// Red has a gradient of its own; any other tone gets the green one. Call it once per widget: a
// second call adds another painter and does not replace the first.
void paintBand(QWidget *band, Tone tone, int radius)
{
    // Deeper than the tone's fill at both ends: white text keeps at least 3.7:1 across the band.
    const QColor start = tone == Tone::red ? QColor(0xDC2626) : QColor(0x059669);
    const QColor end = tone == Tone::red ? QColor(0xB91C1C) : QColor(0x047857);
    new BandPainter(band, start, end, radius);
}

// Safe to repeat when the choice changes, since icon and sheet are replaced as a whole. The rule
// selects QPushButton, so a button of another class would get the icon but not the border. The
// first arg call fills %1 with the border width, and the second fills %2 to %5 in order.
void styleChoice(QAbstractButton *choice, AppIcon icon, bool chosen)
{
    const ToneColors green = ToneColors::of(Tone::green);
    const ToneColors grey = ToneColors::of(Tone::grey);
    const QColor text = chosen ? green.strong : ThemeManager::instance().theme().components.text;
    choice->setIcon(AppIcons::icon(icon, chosen ? green.strong : grey.strong));
    choice->setStyleSheet(QStringLiteral("QPushButton { border: %1px solid %2; background: %3; color: %4; "
                                         "font-weight: %5; border-radius: 10px; padding: 8px 14px; }")
                              .arg(chosen ? 2 : 1)
                              .arg((chosen ? green.strong : grey.border).name(),
                                  chosen ? green.tint.name() : QStringLiteral("transparent"), text.name(),
                                  chosen ? QStringLiteral("600") : QStringLiteral("normal")));
}

void styleChip(QAbstractButton *chip, Tone tone, bool selected)
{
    const ToneColors colors = ToneColors::of(tone);
    const ToneColors grey = ToneColors::of(Tone::grey);
    // The border is 1 pixel wide in both states, so selecting a chip changes its colours but not
    // its size.
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3; "
                                       "border-radius: 14px; padding: 5px 14px; }")
                            .arg((selected ? colors.filled : grey.border).name(),
                                selected ? colors.filled.name() : QStringLiteral("transparent"),
                                (selected ? colors.onFilled : grey.strong).name()));
}

Qt::Alignment cellAlignment()
{
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout; without it
    // the side chosen here could be mirrored back. The direction is read at the time of the call,
    // so a label keeps its side until it is aligned again.
    return Qt::AlignAbsolute | Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

QLabel *pill(const QString &text, Tone tone)
{
    const ToneColors colors = ToneColors::of(tone);
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    // name() writes the colour as #rrggbb and drops any alpha, so the tint is painted opaque. The
    // label is returned without a parent, and the caller must place it.
    label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 10px; "
                       "font-weight: 600; }")
            .arg(colors.tint.name(), colors.strong.name()));
    return label;
}

} // namespace PaymentsStyle
