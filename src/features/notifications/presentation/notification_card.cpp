/*
 * Builds one notification as a framed card and paints it in the colours of its kind. The
 * constructor creates the labels once from the item it takes over, lays them out and ends by
 * calling applyTheme, which turns the item's type, its read flag and the current theme into a
 * style sheet and two pixmaps. The same function runs again on a theme change, so colours belong
 * there and texts in the constructor. Mouse and keyboard activation both end in the tapped signal
 * with the item's id; the card does not change its own read state.
 */
#include "features/notifications/presentation/notification_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/color_alpha.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/key_activation.h"

namespace {

struct KindLook
{
    AppIcon icon;
    QColor color;
};

// The kind's icon and colour; a critical notification is deep red with a shield whatever its kind.
KindLook lookOf(const NotificationItem &item)
{
    // Tested before the type so that it overrides it: a critical "payment" gets the red shield,
    // not the blue money icon.
    if (item.isCritical())
        return { AppIcon::shield, ToneColors::of(Tone::red).deep };
    // The comparisons below are exact and case sensitive, so "Warning" would fall through to the
    // default look.
    const QString &type = item.type;
    if (type == u"warning" || type == u"risk_alert")
        return { AppIcon::warning, ToneColors::of(Tone::orange).strong };
    if (type == u"error" || type == u"debt_alert")
        return { AppIcon::error, ToneColors::of(Tone::red).strong };
    if (type == u"success" || type == u"revenue_milestone")
        return { AppIcon::checkCircle, ToneColors::of(Tone::green).strong };
    if (type == u"payment")
        return { AppIcon::money, ToneColors::of(Tone::blue).strong };
    // An empty or unlisted type ends here, so a type added later still gets a usable look.
    return { AppIcon::info, ToneColors::of(Tone::blue).strong };
}

// The label is made without a parent; the card takes it over through its layout. Wrapping is on by
// default, and the one-line labels turn it off after the call.
QLabel *textLabel(const QString &name, const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

NotificationCard::NotificationCard(NotificationItem item, QWidget *parent)
    : QFrame(parent)
    , m_item(std::move(item))
{
    // The object name differs per notification (id "42" gives "notificationCard_42"), which is why
    // the style sheet selects the card by its class.
    setObjectName(QStringLiteral("notificationCard_") + m_item.id);
    // A missing read flag counts as unread, here and in the two other places that test it.
    setProperty("unread", !m_item.isRead.value_or(false));
    setCursor(Qt::PointingHandCursor);

    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("notificationIcon"));
    m_icon->setFixedSize(44, 44);
    m_icon->setAlignment(Qt::AlignCenter);

    const bool unread = !m_item.isRead.value_or(false);
    m_title = textLabel(QStringLiteral("notificationTitle"), m_item.title,
        AppTypography::titleMediumStyle().withSize(16).withWeight(unread ? 700 : 400).font());
    m_dot = new QLabel;
    m_dot->setObjectName(QStringLiteral("notificationUnreadDot"));
    m_dot->setFixedSize(8, 8);
    m_dot->setVisible(unread);
    m_body = textLabel(QStringLiteral("notificationBody"), m_item.body,
        AppTypography::bodyMediumStyle().withSize(13).font());
    m_clock = new QLabel;
    m_clock->setFixedSize(14, 14);
    m_time = textLabel(
        QStringLiteral("notificationTime"), m_item.timeAgo, AppTypography::bodySmallStyle().font());
    m_time->setWordWrap(false);
    m_details = textLabel(QStringLiteral("notificationDetailsHint"), QStringLiteral("اضغط للتفاصيل"),
        AppTypography::bodySmallStyle().withWeight(700).font());
    m_details->setWordWrap(false);
    m_details->setVisible(!m_item.route.isEmpty());

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);

    auto *metaRow = new QHBoxLayout;
    metaRow->setSpacing(4);
    metaRow->addWidget(m_clock);
    metaRow->addWidget(m_time);
    metaRow->addStretch(1);
    metaRow->addWidget(m_details);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addLayout(titleRow);
    column->addWidget(m_body);
    column->addLayout(metaRow);

    // Constructing this layout on the card makes the card the parent of the labels in the nested
    // layouts, so they are deleted with it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(column, 1);

    KeyActivation::install(this, m_item.title, [this] { emit tapped(m_item.id); });
    setAccessibleDescription(m_item.body);

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &NotificationCard::applyTheme);
    // Must come after the labels exist, because it sets pixmaps on two of them.
    applyTheme();
}

void NotificationCard::applyTheme()
{
    const AppTheme &theme = ThemeManager::instance().theme();
    const bool dark = theme.isDark();
    const bool unread = !m_item.isRead.value_or(false);
    const KindLook look = lookOf(m_item);
    // The background depends on the read state and the theme, not on the kind; the kind's colour
    // shows in the icon, the dot, the hint and an unread card's border.
    const QColor background = unread ? (dark ? QColor(0x37, 0x41, 0x51) : ToneColors::of(Tone::blue).tint)
                                     : (dark ? QColor(0x1F, 0x29, 0x37) : QColor(Qt::white));
    // Opacities in 255ths: the card's 30%, 50% and 10%, rounded down as it has always been drawn.
    const QString border = unread
        ? QStringLiteral("1px solid ") + ColorAlpha::hexArgb(look.color, 76 / 255.0)
        : QStringLiteral("1px solid ") + ColorAlpha::hexArgb(theme.components.line, 127 / 255.0);
    const QColor muted = ToneColors::of(Tone::grey).strong;
    // The id rules are more specific than the plain QLabel rule, so they win over its colour and
    // background. %5 stands in two rules, and arg fills both with the kind's colour.
    setStyleSheet(QStringLiteral("NotificationCard { background: %1; border: %2; border-radius: 12px; }"
                                 "QLabel { background: transparent; border: none; color: %3; }"
                                 "QLabel#notificationBody, QLabel#notificationTime { color: %4; }"
                                 "QLabel#notificationDetailsHint { color: %5; }"
                                 "QLabel#notificationIcon { background: %6; border-radius: 10px; }"
                                 "QLabel#notificationUnreadDot { background: %5; border-radius: 4px; }")
                      .arg(background.name(), border, theme.components.text.name(), muted.name(),
                          look.color.name(), ColorAlpha::hexArgb(look.color, 25 / 255.0)));
    // A pixmap has its colour and resolution drawn in, so the style sheet cannot recolour it; both
    // are redrawn here for the current theme and pixel ratio.
    m_icon->setPixmap(AppIcons::pixmap(look.icon, 24, look.color, devicePixelRatioF()));
    m_clock->setPixmap(AppIcons::pixmap(AppIcon::clock, 14, muted, devicePixelRatioF()));
}

void NotificationCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the card before the release gives no tap, and neither does
    // another mouse button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped(m_item.id);
}
