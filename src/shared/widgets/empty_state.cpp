/*
 * Stacks an icon, a title, a message and an optional button in a centred column, and forwards the
 * button's click as actionTriggered(). The constructor builds the widgets once; applyTheme() then
 * draws the icon and is called again on each theme change. The labels and the button hold the
 * texts, and the getters read them back from there.
 */
#include "shared/widgets/empty_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"

EmptyState::EmptyState(
    const QString &title, const QString &message, const QString &actionLabel, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_message(new QLabel(message, this))
    , m_action(new QPushButton(actionLabel, this))
{
    m_icon->setObjectName(QStringLiteral("emptyStateIcon"));
    m_icon->setAlignment(Qt::AlignCenter);

    // Soft greys of the theme's own, readable on the page in either theme.
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setFont(AppTypography::titleLargeStyle().withWeight(700).font());
    StyleRole::set(m_title, StyleRole::emptyTitle);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);

    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    m_message->setFont(AppTypography::bodyMediumStyle().font());
    StyleRole::set(m_message, StyleRole::emptyMessage);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);

    m_action->setObjectName(QStringLiteral("emptyStateAction"));
    m_action->setIcon(AppIcons::icon(AppIcon::add, ThemeManager::instance().theme().colorScheme.onPrimary));
    m_action->setIconSize(QSize(18, 18));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setStyleSheet(
        QStringLiteral("QPushButton#emptyStateAction { padding: 12px 24px; border-radius: 12px; }"));
    // An explicitly hidden child stays hidden when its parent is shown, so an empty label leaves
    // no button on screen.
    m_action->setVisible(!actionLabel.isEmpty());
    connect(m_action, &QPushButton::clicked, this, &EmptyState::actionTriggered);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    // Spacing is zero because the gaps differ: 24, 12 and 32 pixels are added one by one below.
    column->setSpacing(0);
    // This stretch and the one at the end share the spare height equally, which centres the
    // content vertically.
    column->addStretch();
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(m_title);
    column->addSpacing(12);
    column->addWidget(m_message);
    column->addSpacing(32);
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addStretch();

    // The signal covers later theme changes only; the direct call after it gives the icon its
    // first pixmap.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &EmptyState::applyTheme);
    applyTheme();
}

void EmptyState::applyTheme()
{
    // The colour is part of the pixmap, so a new theme needs a newly drawn one.
    m_icon->setPixmap(AppIcons::pixmap(
        AppIcon::inbox, 100, ThemeManager::instance().theme().roles.emptyIcon, devicePixelRatioF()));
}

QString EmptyState::title() const
{
    return m_title->text();
}
QString EmptyState::message() const
{
    return m_message->text();
}
QString EmptyState::actionLabel() const
{
    return m_action->text();
}
