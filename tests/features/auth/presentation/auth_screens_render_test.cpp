/*
 * Draws the sign-in, sign-up and centre status screens in a real window and saves pictures of them
 * for a person to look at. A test first puts the language, theme and cached centre in place, then
 * builds a screen, brings it into the state worth seeing and saves the window. The automatic
 * checks are fewer: the side the form stands on, the size of the picture, the reason box, and
 * whether texts can be read on their ground in both themes. Screens follow one another in the same
 * window, so one is deleted before the next is shown.
 */
#include <QImage>

#include "auth_screen_fixture.h"
#include "core/l10n/app_strings.h"
#include "core/offline/local_cache_service.h"
#include "core/providers/center_provider.h"
#include "core/theme/theme_manager.h"
#include "features/auth/presentation/frozen_center_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "features/auth/presentation/rejected_center_screen.h"
#include "features/auth/presentation/signup_screen.h"
#include "features/auth/presentation/terminated_center_screen.h"
#include "support/readability.h"

#include "support/test_output.h"
#include <functional>

namespace {

// Renders the screens as a user sees them into this run's output folder, auth/ (run under a real X
// server with QT_QPA_PLATFORM=xcb to see them with the display's own font rendering).
class AuthScreensRenderTest : public AuthScreenTest
{
protected:
    // Both holders of the language have to change together: AppStrings for the texts and
    // ThemeManager for the rest of the look. Call it before building a screen.
    void useLanguage(const QString &code)
    {
        AppStrings::setCurrentLocale(QLocale(code));
        ThemeManager::instance().setLanguage(code);
    }

    // Pending events run first, so that layout and painting caused by the last click are in the
    // picture. A failed save is reported without ending the test, and the path is returned either
    // way.
    QString save(const QString &name)
    {
        QApplication::processEvents();
        const QString file
            = testOutputDir(QStringLiteral("auth")) + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(window.grab().save(file)) << qPrintable(file);
        return file;
    }

    CenterProvider center;
};

} // namespace

TEST_F(AuthScreensRenderTest, SignInScreenRightToLeftInArabicAndLeftToRightInEnglish)
{
    const struct
    {
        const char *language;
        bool formOnTheRight;
    } cases[] = { { "ar", true }, { "en", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(QString::fromLatin1(c.language));
        LoginScreen *screen = show(new LoginScreen(*auth, center), 1280, 800);
        // The address has no dot in its domain and the password stays empty, so pressing the
        // button puts error messages into the picture.
        type("identifierField", QStringLiteral("teacher@school"));
        click("loginButton");
        // The position of the two panels tells the direction: the form comes first in reading
        // order, so it is on the right in Arabic and on the left in English.
        const bool formRight = find<QWidget>("loginFormPanel")->x() > find<QWidget>("brandingPanel")->x();
        EXPECT_EQ(formRight, c.formOnTheRight);
        const QImage image(save(QStringLiteral("login_%1").arg(QString::fromLatin1(c.language))));
        // grab() gives device pixels while size() is logical: a 1280 x 800 window at a ratio of 2
        // makes a 2560 x 1600 image.
        EXPECT_EQ(image.size(), window.size() * window.devicePixelRatioF());
        // Deleting the screen also takes it out of the layout, so the next one stands alone and
        // find() cannot meet two widgets of one name.
        delete screen;
    }
}

TEST_F(AuthScreensRenderTest, NarrowSignInSignUpAndStatusScreens)
{
    LoginScreen *login = show(new LoginScreen(*auth, center), 420, 860);
    save(QStringLiteral("login_compact_ar"));
    delete login;

    SignupScreen *signup = show(new SignupScreen(*auth), 1280, 800);
    click("createAccountButton");
    save(QStringLiteral("signup_ar"));
    delete signup;

    // The id and the row must name the same centre. The context is then filled from the cache, and
    // awaiting it gives the screen a reason to show from the start.
    LocalCacheService::instance().saveCenterId(QStringLiteral("c-1"));
    LocalCacheService::instance().saveCenterData(
        QJsonObject { { "id", "c-1" }, { "approval_status", "frozen" },
            { "freeze_reason", "لم يتم سداد الاشتراك الشهري" }, { "frozen_at", "2026-03-04T10:15:00Z" } });
    await(center.finishFromLocalCache(QStringLiteral("offline")));
    FrozenCenterScreen *frozen = show(new FrozenCenterScreen(*auth, center), 1100, 760);
    EXPECT_TRUE(find<QWidget>("reasonBox")->isVisible());
    save(QStringLiteral("frozen_ar"));
    delete frozen;

    show(new PendingApprovalScreen(center), 1100, 760);
    save(QStringLiteral("pending_ar"));
}

TEST_F(AuthScreensRenderTest, EveryTextReadsOnItsGroundInBothThemes)
{
    // One row carries both a rejection and a freeze reason, so the two screens that show them have
    // text to check. The screens are built directly, so the status does not choose between them.
    LocalCacheService::instance().saveCenterId(QStringLiteral("c-1"));
    LocalCacheService::instance().saveCenterData(QJsonObject { { "id", "c-1" },
        { "approval_status", "rejected" }, { "rejection_reason", "بيانات المركز غير مكتملة" },
        { "freeze_reason", "لم يتم سداد الاشتراك الشهري" } });
    await(center.finishFromLocalCache(QStringLiteral("offline")));
    const struct
    {
        const char *name;
        // A factory and not a ready widget, because a screen is built anew under each theme: 6
        // screens by 2 themes make 12 pictures.
        std::function<QWidget *()> make;
        // Presses the main button of the two forms while they are empty; the status screens need
        // no action.
        std::function<void()> act;
    } screens[] = {
        { "login", [this] { return new LoginScreen(*auth, center); }, [this] { click("loginButton"); } },
        { "signup", [this] { return new SignupScreen(*auth); }, [this] { click("createAccountButton"); } },
        { "pending", [this] { return new PendingApprovalScreen(center); }, [] {} },
        { "rejected", [this] { return new RejectedCenterScreen(*auth, center); }, [] {} },
        { "frozen", [this] { return new FrozenCenterScreen(*auth, center); }, [] {} },
        { "terminated", [this] { return new TerminatedCenterScreen(*auth); }, [] {} },
    };
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        const QString theme = mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
        ThemeManager::instance().setThemeMode(mode);
        for (const auto &s : screens) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(s.name), theme).toStdString());
            QWidget *screen = s.make();
            // These steps repeat show(), which cannot be used here: it connects
            // navigationRequested of the concrete screen type, and a QWidget has no such signal.
            window.layout()->addWidget(screen);
            window.resize(1280, 860);
            window.show();
            QApplication::processEvents();
            s.act();
            // Saved before the check, so a picture is there to look at when a text turns out
            // unreadable.
            save(QStringLiteral("%1_%2").arg(QString::fromLatin1(s.name), theme));
            expectReadableTexts(&window, QString::fromLatin1(s.name));
            delete screen;
        }
    }
}
