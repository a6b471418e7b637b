/*
 * Fills the card of StatusPage with a reason box and a row of two buttons, and turns their presses
 * into an auth event or a signal. The box starts hidden; a subclass gives it text through
 * `setReason` and may append a control with `setExtraAction`. Signing out is handled here, while
 * the main action is only passed on as `actionTriggered`, so whoever connects to it decides what
 * it does.
 */
#include "features/auth/presentation/base_status_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/routing/route_table.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "features/auth/bloc/auth_bloc.h"

BaseStatusScreen::BaseStatusScreen(AuthBloc &auth, const StatusScreenLook &look, QWidget *parent)
    : StatusPage(look.icon, look.tone, look.title, look.message, parent)
    , m_auth(auth)
    , m_reasonBox(new QWidget)
    , m_reasonText(new QLabel)
{
    m_reasonBox->setObjectName(QStringLiteral("reasonBox"));
    StyleRole::set(m_reasonBox, StyleRole::statusReasonBox);
    StyleRole::setState(m_reasonBox, "tone", look.tone);
    auto *heading = new QLabel(QStringLiteral("السبب:"));
    heading->setObjectName(QStringLiteral("reasonHeading"));
    heading->setFont(AppTypography::titleSmallStyle().withWeight(700).font());
    m_reasonText->setObjectName(QStringLiteral("reasonText"));
    m_reasonText->setFont(AppTypography::bodyMediumStyle().font());
    m_reasonText->setWordWrap(true);
    auto *reasonColumn = new QVBoxLayout(m_reasonBox);
    reasonColumn->setContentsMargins(16, 12, 16, 12);
    reasonColumn->setSpacing(6);
    reasonColumn->addWidget(heading);
    reasonColumn->addWidget(m_reasonText);
    // An explicit hide survives the later showing of the page, so no empty box appears before a
    // reason is set.
    m_reasonBox->hide();

    auto *signOutButton = new QPushButton(QStringLiteral("تسجيل الخروج"));
    signOutButton->setObjectName(QStringLiteral("signOutButton"));
    StyleRole::set(signOutButton, StyleRole::outlinedButton);
    auto *actionButton = new QPushButton(look.actionLabel);
    actionButton->setObjectName(QStringLiteral("statusActionButton"));
    StyleRole::set(actionButton, StyleRole::statusAction);
    StyleRole::setState(actionButton, "tone", look.tone);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Equal stretch factors share the row's width evenly between the two buttons.
    buttons->addWidget(signOutButton, 1);
    buttons->addWidget(actionButton, 1);

    cardLayout()->addWidget(m_reasonBox);
    cardLayout()->addLayout(buttons);

    connect(signOutButton, &QPushButton::clicked, this, &BaseStatusScreen::signOut);
    connect(actionButton, &QPushButton::clicked, this, &BaseStatusScreen::actionTriggered);
}

void BaseStatusScreen::setReason(const QString &reason)
{
    m_reasonText->setText(reason);
    m_reasonBox->setVisible(!reason.isEmpty());
}

QString BaseStatusScreen::reason() const
{
    // Asks `isHidden`, not `isVisible`: the latter is false for as long as the page itself is off
    // screen, even when a reason has been set.
    return m_reasonBox->isHidden() ? QString() : m_reasonText->text();
}

void BaseStatusScreen::signOut()
{
    m_auth.add(AuthLogoutRequested {});
    // Comes last: the receiver may replace this screen, and nothing here touches its members
    // afterwards.
    emit navigationRequested(AppRoutes::login);
}

void BaseStatusScreen::setExtraAction(QWidget *control)
{
    // Goes in after whatever the card already holds, so it lands under the buttons; the alignment
    // keeps it at its own width instead of stretching it across the card.
    cardLayout()->addWidget(control, 0, Qt::AlignHCenter);
}
