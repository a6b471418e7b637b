/*
 * Builds a fixed, centred column: a loading indicator, a title, an explanation and a sign-out
 * button. The screen keeps no state and sends no request itself; a click on the button only leaves
 * as signOutRequested, and whoever created the screen carries out the sign-out.
 */
#include "app/shell/account_loading_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/style_role.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/loading_indicator.h"

AccountLoadingScreen::AccountLoadingScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accountLoadingScreen"));
    // The texts are chosen once, here, so a change of language shows only on a screen built
    // afterwards.
    const AppStrings strings = AppStrings::of();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the vertical middle.
    column->addStretch(1);
    column->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    auto *title = new QLabel(strings.pick(u"جارٍ تحميل بيانات الحساب…", u"Loading your account…"));
    title->setObjectName(QStringLiteral("accountLoadingTitle"));
    title->setAlignment(Qt::AlignCenter);
    StyleRole::set(title, StyleRole::topBarTitle);
    column->addWidget(title);
    auto *detail = new QLabel(strings.pick(
        u"ينتظر البرنامج ردّ الخادم بصلاحيات حسابك في المركز، ويعيد السؤال تلقائياً حتى يصله الرد.",
        u"The program is waiting for the server to tell your account's rights in the centre, and "
        u"asks again on its own until it answers."));
    detail->setObjectName(QStringLiteral("accountLoadingDetail"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    StyleRole::set(detail, StyleRole::mutedText);
    column->addWidget(detail);
    auto *signOut = new AppButton(strings.pick(u"تسجيل الخروج", u"Sign out"));
    signOut->setObjectName(QStringLiteral("accountLoadingSignOut"));
    connect(signOut, &AppButton::clicked, this, &AccountLoadingScreen::signOutRequested);
    column->addWidget(signOut, 0, Qt::AlignCenter);
    column->addStretch(1);
}
