#include "app/kestrova_app.h"

#include <QVBoxLayout>

#include "app/app_scope.h"
#include "app/app_screens.h"
#include "app/discard_unsynced_dialog.h"
#include "app/shell/app_shell.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/providers/settings_provider.h"
#include "core/routing/app_router.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/theme/theme_manager.h"
#include "core/utils/screen_util.h"
#include "features/auth/bloc/auth_bloc.h"

KestrovaApp::KestrovaApp(QWidget *parent)
    : QWidget(parent)
    , m_scope(new AppScope(this))
{
    setObjectName(QStringLiteral("kestrovaApp"));
    AppScope &scope = *m_scope;

    SettingsProvider &settings = scope.settings();
    AppStrings::setCurrentLocale(QLocale(settings.locale()));
    ThemeManager::instance().apply(settings.themeMode(), settings.locale());
    connect(&settings, &SettingsProvider::changed, this, &KestrovaApp::applySettings);

    // Changes another account left unsynced go only when the user says so, over this window.
    scope.setDiscardQuestion(
        [this](UnsyncedChanges changes) { return DiscardUnsyncedDialog::ask(this, std::move(changes)); });

    CenterProvider &center = scope.centerProvider();
    m_router = new AppRouter;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_router);

    AppRouter &router = *m_router;
    AppScreens::registerAll(router, scope);
    router.setShell([&scope, &router](QWidget *content) { return new AppShell(scope, router, content); });
    router.setSignInSource([&scope] {
        // Reading the sign-in state holder is what makes it.
        const AuthState &state = scope.authBloc().state();
        return SignInSnapshot{SupabaseClientManager::currentUser().has_value(), state.status == AuthStatus::loading};
    });
    router.setCenterSource([&center] {
        return CenterSnapshot{center.isInitialized(), center.centerId().value_or(QString()), center.approvalStatus(),
                              center.role()};
    });
    connect(&center, &CenterProvider::changed, &router, &AppRouter::refresh);
    // Without the backend no sign-in event ever comes.
    if (SupabaseClientManager::isInitialized()) {
        SupabaseClientManager::auth().onAuthStateChange(&router, [&router](const AuthStateChange &change) {
            if (change.event == AuthChangeEvent::SignedIn || change.event == AuthChangeEvent::SignedOut)
                router.refresh();
        });
    }
    router.start();
}

KestrovaApp::~KestrovaApp()
{
    // The screens hold on to the scope's services: they go first.
    delete m_router;
    delete m_scope;
}

void KestrovaApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The design size follows the window's width from now on.
    ScreenUtil::instance().attachTo(window());
}

void KestrovaApp::applySettings()
{
    // The settings also notify for the currency and the notification switches.
    const SettingsProvider &settings = m_scope->settings();
    ThemeManager &theme = ThemeManager::instance();
    if (settings.themeMode() == theme.mode() && settings.locale() == theme.languageCode())
        return;
    AppStrings::setCurrentLocale(QLocale(settings.locale()));
    theme.apply(settings.themeMode(), settings.locale());
}
