/*
 * Draws a large button as a card, with its shape painted by hand and its texts and icons held in
 * child labels. The mode decides whether the card takes clicks, the opacity it fades to, and
 * whether it wears its own tone or grey. setMode() starts the fade and calls restyle() for the
 * labels, and paintEvent() picks its tone by the same rule, so the two must stay in step.
 */
#include "features/payments/presentation/quick_collection/quick_action_card.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/theme_manager.h"

namespace {

// Room around the card for its shadow.
constexpr QMargins kShadowRoom(4, 2, 4, 8);
// The shadow layers add their own spread to this radius, up to 20 for the widest, so their corners
// follow those of the card.
constexpr qreal kRadius = 16;

// The enabled mode leaves the switch by `break` and shares the final return, so a value is
// returned on every path.
qreal opacityOf(QuickActionCard::Mode mode)
{
    switch (mode) {
    case QuickActionCard::Mode::disabled:
        return QuickActionCard::disabledOpacity;
    case QuickActionCard::Mode::saving:
        return QuickActionCard::savingOpacity;
    case QuickActionCard::Mode::enabled:
        break;
    }
    return 1.0;
}

} // namespace

QuickActionCard::QuickActionCard(AppIcon icon, Tone tone, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconKind(icon)
    , m_tone(tone)
    , m_icon(new QLabel)
    , m_amount(new QLabel)
    , m_proRate(new QLabel)
    , m_title(new QLabel(title))
    , m_subtitle(new QLabel)
    , m_footer(new QLabel(QStringLiteral("اضغط لتنفيذ العملية فوراً")))
    , m_arrow(new QLabel)
    , m_fade(new QGraphicsOpacityEffect(this))
    , m_fadeAnimation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(title);
    m_amount->setObjectName(QStringLiteral("cardAmount"));
    m_proRate->setObjectName(QStringLiteral("proRateIcon"));
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_subtitle->setWordWrap(true);
    // Two cards share a narrow column: their texts take more lines rather than more width.
    m_title->setWordWrap(true);
    m_footer->setWordWrap(true);
    m_proRate->hide();

    auto *column = new QVBoxLayout(this);
    // The room for the shadow is added to the inner padding, which gives 24, 20, 24 and 24 pixels.
    // Without it the texts would sit closer to the painted edge than the padding says.
    column->setContentsMargins(kShadowRoom + QMargins(20, 18, 20, 16));
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_icon);
    top->addStretch(1);
    top->addWidget(m_proRate);
    top->addWidget(m_amount);
    column->addLayout(top);
    column->addSpacing(6);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    column->addStretch(1);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(m_footer);
    footer->addWidget(m_arrow);
    footer->addStretch(1);
    column->addLayout(footer);

    // The first opacity is set directly, so the card does not fade in when it is created.
    m_fade->setOpacity(opacityOf(m_mode));
    // The effect covers the widget with its children, so labels and painted background fade
    // together. The widget takes ownership of it.
    setGraphicsEffect(m_fade);
    m_fadeAnimation->setDuration(fadeMs);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_fade->setOpacity(value.toReal()); });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &QuickActionCard::restyle);
    setEnabled(false);
    restyle();
}

void QuickActionCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

void QuickActionCard::setAmountText(const QString &amount)
{
    m_amount->setText(amount);
    // Set as the description too, so that assistive tools can read the amount along with the
    // title.
    setAccessibleDescription(amount);
}

void QuickActionCard::setProRateReason(const QString &reason)
{
    m_proRate->setToolTip(reason);
    // An empty reason hides the icon, and proRateReason() then reports an empty text.
    m_proRate->setVisible(!reason.isEmpty());
}

QString QuickActionCard::amountText() const
{
    return m_amount->text();
}

QString QuickActionCard::proRateReason() const
{
    // isVisibleTo() asks whether the icon would show if the card did. isVisible() would be false
    // while the card or its window is hidden, and the reason would be lost.
    return m_proRate->isVisibleTo(this) ? m_proRate->toolTip() : QString();
}

qreal QuickActionCard::opacity() const
{
    return m_fade->opacity();
}

void QuickActionCard::setMode(Mode mode)
{
    // Setting the same mode again must not restart a fade that is already running.
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Only an enabled card takes taps.
    setEnabled(mode == Mode::enabled);
    // The fade starts from the opacity of the moment. A change that comes while the card is at 0.7
    // goes on from 0.7 and does not jump to the old end value first.
    m_fadeAnimation->stop();
    m_fadeAnimation->setStartValue(m_fade->opacity());
    m_fadeAnimation->setEndValue(opacityOf(mode));
    m_fadeAnimation->start();
    // The colours switch at once, while the opacity is still on its way.
    restyle();
}

void QuickActionCard::changeEvent(QEvent *event)
{
    // The base class handles the event first. Only a change of layout direction needs a restyle,
    // because the arrow icon depends on it.
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        restyle();
}

// Sets the colours and pixmaps again from the current mode, theme, direction and pixel ratio. It
// holds no state, so it can be called at any time after the labels exist.
void QuickActionCard::restyle()
{
    const bool coloured = m_mode != Mode::disabled;
    const ToneColors tone = ToneColors::of(coloured ? m_tone : Tone::grey);
    const qreal ratio = devicePixelRatioF();
    m_icon->setPixmap(AppIcons::pixmap(m_iconKind, 30, tone.strong, ratio));
    m_proRate->setPixmap(AppIcons::pixmap(AppIcon::info, 20, ToneColors::of(Tone::orange).strong, ratio));
    const AppIcon arrow = layoutDirection() == Qt::RightToLeft ? AppIcon::arrowBack : AppIcon::arrowForward;
    m_arrow->setPixmap(AppIcons::pixmap(arrow, 16, tone.strong, ratio));
    m_amount->setStyleSheet(
        QStringLiteral("font-size: 26px; font-weight: 800; color: %1;").arg(tone.deep.name()));
    m_title->setStyleSheet(
        QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(tone.deep.name()));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(tone.deep.name()));
    m_footer->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(tone.strong.name()));
    // The labels repaint on their own, but the background and border come from paintEvent() and
    // need this request.
    update();
}

void QuickActionCard::paintEvent(QPaintEvent *)
{
    const bool coloured = m_mode != Mode::disabled;
    const ToneColors tone = ToneColors::of(coloured ? m_tone : Tone::grey);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow's room is cut off and then half a pixel on each side for the outline. A widget of
    // 200 by 100 gets a card of 191 by 89 starting at 4.5, 2.5.
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom)).adjusted(0.5, 0.5, -0.5, -0.5);
    if (coloured) {
        QColor shadow = tone.strong;
        // Four faint layers go from the widest to the narrowest, so the shade is deepest near the
        // card where they overlap. For i = 4 the layer moves down by 6, widens by 4 on each side
        // and ends 8 below the card. With the half pixel inset that is 7.5, inside the 8 pixels of
        // kShadowRoom, so a larger spread needs more room there.
        for (int i = 4; i >= 1; --i) {
            shadow.setAlphaF(0.05);
            QPainterPath path;
            path.addRoundedRect(
                card.translated(0, 2 + i).adjusted(-i, -i / 2.0, i, i / 2.0), kRadius + i, kRadius + i);
            p.fillPath(path, shadow);
        }
    }
    // Painted after the shadow so that the card lies on top of it. No brush is set, so drawPath()
    // adds just the outline over the fill.
    QPainterPath path;
    path.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(path, tone.tint);
    p.setPen(QPen(tone.border, 1.5));
    p.drawPath(path);
}
