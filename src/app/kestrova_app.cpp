#include "app/kestrova_app.h"

#include <QVBoxLayout>

#include <memory>

#include "app/app_routing.h"
#include "app/app_scope.h"
#include "app/discard_unsynced_dialog.h"
#include "app/shell/app_shell.h"
#include "core/l10n/app_strings.h"
#include "core/providers/settings_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "shared/widgets/enter_presses_buttons.h"
#include "shared/widgets/keyboard_focus_ring.h"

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
    KeyboardFocusRing::followTabbing();
    EnterPressesButtons::install();

    // Changes another account left unsynced go only when the user says so, over this window.
    scope.setDiscardQuestion(
        [this](UnsyncedChanges changes) { return DiscardUnsyncedDialog::ask(this, std::move(changes)); });

    m_router = new AppRouter;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_router);

    AppRouter &router = *m_router;
    AppRouting::connect(router, scope);
    router.setShell([&scope, &router](QWidget *content) { return new AppShell(scope, router, content); });
    router.start();
    openTypedLocation(router);
}

// The program has no address bar: for development, KESTROVA_OPEN_LOCATION stands for an address
// typed once the user is in (the first arrival home), and meets the router's guard like any other.
void KestrovaApp::openTypedLocation(AppRouter &router)
{
    const QString typed = qEnvironmentVariable("KESTROVA_OPEN_LOCATION");
    if (typed.isEmpty())
        return;
    // Home can be reached before the centre is resolved; a go that the guard holds on the loading
    // screen is tried again at the next arrival home.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        &router, &AppRouter::locationChanged, this, [&router, typed, connection](const QString &location) {
            if (location != AppRoutes::home)
                return;
            QMetaObject::invokeMethod(
                &router,
                [&router, typed, connection] {
                    if (!*connection || router.location() != AppRoutes::home)
                        return;
                    router.go(typed);
                    if (router.location() != AppRoutes::loading)
                        QObject::disconnect(*connection);
                },
                Qt::QueuedConnection);
        });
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
