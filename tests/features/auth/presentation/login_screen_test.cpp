/*
 * Tests the sign-in screen alone in a window, over the real authentication state holder and a fake
 * backend. Input goes through the widgets; results are read from the messages under the fields,
 * the snack bar, the requests the backend received and the locations the screen asked for. No
 * router is present, so navigation is a recorded wish and the screen stays where it is. Successful
 * and refused requests end later, so tests drive the event loop until a visible result arrives.
 * Where nothing may be sent, they run pending events before counting requests.
 */
#include "features/auth/presentation/login_screen.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "auth_screen_fixture.h"
#include "core/constants/app_config.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "features/auth/presentation/forgot_password_dialog.h"
#include "features/auth/presentation/widgets/kestrova_logo.h"
#include "features/auth/presentation/widgets/labelled_field.h"
#include "shared/widgets/app_button.h"

namespace {

class LoginScreenTest : public AuthScreenTest
{
protected:
    CenterProvider center;
    // Set by open(). The window owns the screen once it is in the layout, so the test does not
    // delete it.
    LoginScreen *screen = nullptr;

    void open(int width = 1200) { screen = show(new LoginScreen(*auth, center), width); }

    // Typing replaces what a field held, so this can be called again on the same form. It returns
    // with the request still under way, or with the form refused.
    void signIn(const QString &identifier, const QString &password)
    {
        type("identifierField", identifier);
        type("passwordField", password);
        click("loginButton");
    }

    // The e-mail address of the last sign-in request the backend received.
    QString sentEmail() const
    {
        // Empty when no request was made, so a comparison fails cleanly instead of reading from an
        // empty list.
        const auto requests = fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"));
        return requests.isEmpty() ? QString() : requests.last().json()["email"].toString();
    }

    // Null while no dialog exists; tests assert on it before they use it.
    ForgotPasswordDialog *resetDialog() const { return window.findChild<ForgotPasswordDialog *>(); }

    // Searches below the dialog, not the whole window, so a widget of the sign-in form cannot be
    // picked by mistake.
    template<typename T> static T *in(ForgotPasswordDialog *dialog, const char *name)
    {
        return requiredChild<T>(dialog, QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(LoginScreenTest, LaysItselfOutByTheWindowsWidthAndKeepsWhatWasTyped)
{
    // 599 is the last compact width; 600 below is the first wide one.
    open(599);
    EXPECT_EQ(screen->currentLayout(), LoginScreen::Layout::compact);
    EXPECT_TRUE(find<QWidget>("compactLogo")->isVisible());
    EXPECT_FALSE(find<QWidget>("brandRow")->isVisible());
    EXPECT_FALSE(find<QWidget>("brandingPanel")->isVisible());
    EXPECT_TRUE(find<KestrovaLogo>("kestrovaLogo")->isLoaded());

    // Typed text, chosen tab and tick are set in the compact layout, to be found again after three
    // changes of width.
    type("identifierField", QStringLiteral("teacher@school.com"));
    click("assistantLoginTab");
    find<QCheckBox>("rememberMeBox")->setChecked(true);

    resize(600);
    EXPECT_EQ(screen->currentLayout(), LoginScreen::Layout::wide);
    EXPECT_FALSE(find<QWidget>("compactLogo")->isVisible());
    EXPECT_TRUE(find<QWidget>("brandRow")->isVisible());
    EXPECT_FALSE(find<QWidget>("brandingPanel")->isVisible());
    // The form's controls span the panel less 60 on each side.
    EXPECT_EQ(find<QWidget>("loginButton")->width(), find<QWidget>("loginFormPanel")->width() - 120);

    // The branding panel appears at 900 and not one pixel before.
    resize(899);
    EXPECT_FALSE(find<QWidget>("brandingPanel")->isVisible());
    resize(900);
    EXPECT_EQ(screen->currentLayout(), LoginScreen::Layout::wideWithBranding);
    // The ratio is compared with some room because widths are whole pixels: 499 to 401 gives about
    // 1.244 instead of 1.25, well within 0.02.
    auto *form = find<QWidget>("loginFormPanel");
    auto *branding = find<QWidget>("brandingPanel");
    EXPECT_TRUE(branding->isVisible());
    // Five to four, the form first in reading order: on the right in Arabic.
    EXPECT_NEAR(double(form->width()) / branding->width(), 5.0 / 4.0, 0.02);
    EXPECT_GT(form->x(), branding->x());

    EXPECT_EQ(find<QLineEdit>("identifierField")->text(), QStringLiteral("teacher@school.com"));
    // The phone label shows that the assistant tab is still chosen.
    EXPECT_EQ(find<LabelledField>("identifierFieldBox")->label(), QStringLiteral("رقم الهاتف"));
    EXPECT_TRUE(find<QCheckBox>("rememberMeBox")->isChecked());
}

TEST_F(LoginScreenTest, TheNarrowLayoutStaysArabicWhileTheWideOneFollowsTheLanguage)
{
    // The locale is set before the screen is built, so the Arabic texts below come from the narrow
    // layout and not from the language.
    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    open(599);
    EXPECT_EQ(find<QLabel>("loginTitle")->text(), QStringLiteral("تسجيل الدخول"));
    EXPECT_EQ(find<AppButton>("loginButton")->text(), QStringLiteral("تسجيل الدخول"));
    EXPECT_EQ(find<LabelledField>("identifierFieldBox")->label(), QStringLiteral("البريد الإلكتروني"));
    EXPECT_EQ(find<LabelledField>("passwordFieldBox")->label(), QStringLiteral("كلمة المرور"));

    // The same screen object changes its texts when it crosses into the wide layout; it is not
    // built again.
    resize(1000);
    EXPECT_EQ(find<QLabel>("loginTitle")->text(), QStringLiteral("Login"));
    EXPECT_EQ(find<AppButton>("loginButton")->text(), QStringLiteral("Login"));
    EXPECT_EQ(find<LabelledField>("identifierFieldBox")->label(), QStringLiteral("Email"));
    EXPECT_EQ(find<LabelledField>("passwordFieldBox")->label(), QStringLiteral("Password"));
}

TEST_F(LoginScreenTest, ChecksTheFieldsOnlyWhenTheButtonIsPressed)
{
    open();
    // An incomplete address is left alone while it is being typed.
    type("identifierField", QStringLiteral("teacher@school"));
    EXPECT_EQ(errorUnder("identifierField"), QString());

    click("loginButton");
    EXPECT_EQ(errorUnder("identifierField"), QStringLiteral("البريد الإلكتروني غير صحيح"));
    EXPECT_EQ(errorUnder("passwordField"), QStringLiteral("كلمة المرور مطلوبة"));
    // The field itself is marked as well as given a message below it.
    EXPECT_EQ(find<QLineEdit>("identifierField")->property("hasError").toBool(), true);

    // Moves both fields to their other fault: the address from malformed to missing, the password
    // from missing to one character too short.
    type("identifierField", QString());
    type("passwordField", QStringLiteral("12345"));
    click("loginButton");
    EXPECT_EQ(errorUnder("identifierField"), QStringLiteral("البريد الإلكتروني مطلوب"));
    EXPECT_EQ(errorUnder("passwordField"), QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل"));

    // Lets anything queued go out first; without this a count of 0 could just mean that a request
    // had not left yet.
    QApplication::processEvents();
    EXPECT_EQ(authRequests("token"), 0);
    EXPECT_EQ(auth->state().status, AuthStatus::initial);
}

TEST_F(LoginScreenTest, OrdinaryAddressesWithAPlusOrALongEndingCanSignIn)
{
    addCentreAdmin(
        QStringLiteral("ahmed+math@school.online"), QStringLiteral("c-1"), QStringLiteral("approved"));
    open();
    signIn(QStringLiteral("ahmed+math@school.online"), kPassword);
    EXPECT_EQ(errorUnder("identifierField"), QString());
    ASSERT_TRUE(drive([&] { return !navigations.isEmpty(); }));
    // The address must arrive whole, with its plus sign and long ending.
    EXPECT_EQ(sentEmail(), QStringLiteral("ahmed+math@school.online"));
    EXPECT_EQ(navigations, QStringList { QStringLiteral("/dashboard") });
}

TEST_F(LoginScreenTest, ASuccessfulSignInStartsTheCentreContextAndGoesToTheDashboard)
{
    addCentreAdmin(QStringLiteral("owner@center.test"), QStringLiteral("c-1"), QStringLiteral("approved"));
    open();
    signIn(QStringLiteral("owner@center.test"), kPassword);
    // While the holder works, the button spins and takes no clicks.
    EXPECT_TRUE(find<AppButton>("loginButton")->isLoading());

    // The spinner stops by the time the screen asks for the dashboard, which is why it is checked
    // right after this wait.
    ASSERT_TRUE(drive([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations, QStringList { QStringLiteral("/dashboard") });
    EXPECT_FALSE(find<AppButton>("loginButton")->isLoading());
    // A second wait, since the centre context may still be loading when the navigation is asked
    // for.
    ASSERT_TRUE(drive([&] { return center.isInitialized(); }));
    EXPECT_EQ(center.centerId(), QStringLiteral("c-1"));
    // The holder's success message is not shown.
    EXPECT_EQ(snackBarText(), QString());
}

TEST_F(LoginScreenTest, TheCursorWaitsInTheFirstFieldAndEnterInEitherFieldSignsInOnceAsTheButtonWould)
{
    addCentreAdmin(QStringLiteral("owner@center.test"), QStringLiteral("c-1"), QStringLiteral("approved"));
    open();
    // Typing at once goes into the address field.
    EXPECT_EQ(window.focusWidget(), find<QLineEdit>("identifierField"));
    // Enter on a half-filled form checks it, as the button does, and sends nothing.
    type("identifierField", QStringLiteral("owner@center.test"));
    // The key goes to the field and not the button, so this covers the field's own handling of
    // Enter.
    QTest::keyClick(find<QLineEdit>("identifierField"), Qt::Key_Return);
    EXPECT_EQ(errorUnder("passwordField"), QStringLiteral("كلمة المرور مطلوبة"));
    EXPECT_EQ(authRequests("token"), 0);

    type("passwordField", kPassword);
    // Return is the main key and Enter, used below, the one on the number pad; both have to work
    // and to be held back while loading.
    QTest::keyClick(find<QLineEdit>("passwordField"), Qt::Key_Return);
    EXPECT_TRUE(find<AppButton>("loginButton")->isLoading());
    // A second Enter while the first sign-in is under way sends no second request.
    QTest::keyClick(find<QLineEdit>("passwordField"), Qt::Key_Enter);
    ASSERT_TRUE(drive([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations, QStringList { QStringLiteral("/dashboard") });
    // Exactly one, though Enter was pressed three times: the first was refused by the check and
    // the third by the sign-in under way.
    EXPECT_EQ(authRequests("token"), 1);
    EXPECT_EQ(sentEmail(), QStringLiteral("owner@center.test"));
}

TEST_F(LoginScreenTest, ACentreAwaitingApprovalLeadsToThePendingScreen)
{
    addCentreAdmin(QStringLiteral("new@center.test"), QStringLiteral("c-2"), QStringLiteral("pending"));
    open();
    signIn(QStringLiteral("new@center.test"), kPassword);
    // Waits for the state, which settles once the centre's approval has been looked up.
    ASSERT_TRUE(drive([&] { return auth->state().status == AuthStatus::pendingApproval; }));
    EXPECT_TRUE(navigations.contains(QStringLiteral("/pending-approval")));
    // Where the screen finally leads is what counts; the list may hold an earlier location.
    EXPECT_EQ(navigations.last(), QStringLiteral("/pending-approval"));
}

TEST_F(LoginScreenTest, RefusedSignInsShowTheBackendsReasonInARedSnackBar)
{
    addCentreAdmin(QStringLiteral("owner@center.test"), QStringLiteral("c-1"), QStringLiteral("approved"));
    // The last argument leaves the e-mail address unconfirmed, which the backend refuses even with
    // the right password.
    addCentreAdmin(
        QStringLiteral("unconfirmed@center.test"), QStringLiteral("c-3"), QStringLiteral("approved"), false);
    const struct
    {
        const char *name;
        QString email;
        QString password;
        QString message;
        // Has a default so that the rows about the user's own account can leave it out.
        bool keyRefused = false;
    } cases[] = {
        { "wrong password", QStringLiteral("owner@center.test"), QStringLiteral("wrong-password"),
            QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة") },
        { "unconfirmed e-mail", QStringLiteral("unconfirmed@center.test"), kPassword,
            QStringLiteral("لم يتم تأكيد البريد الإلكتروني. تحقق من بريدك الإلكتروني") },
        // The gateway refuses the program's own key, whoever signs in.
        { "the program's key refused", QStringLiteral("owner@center.test"), kPassword,
            QStringLiteral("فشل تسجيل الدخول"), true },
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes a rule left by the row before, so each row meets the backend it describes.
        fake.clearRouteRules();
        // The password in this row is right, so the answer must be the general failure and not the
        // one about wrong credentials.
        if (c.keyRefused)
            fake.failRoute(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), 401,
                QJsonObject { { "message", "Invalid API key" },
                    { "hint", "Double check your Supabase `anon` or `service_role` API key." } });
        signIn(c.email, c.password);
        // The state may still be an error from the row before. The snack bar was seen empty at the
        // end of that row, so its text is what marks the new refusal.
        ASSERT_TRUE(
            drive([&] { return auth->state().status == AuthStatus::error && !snackBarText().isEmpty(); }));
        EXPECT_EQ(snackBarText(), c.message);
        EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
        EXPECT_FALSE(find<AppButton>("loginButton")->isLoading());
        // The form keeps what was typed for another try.
        EXPECT_EQ(find<QLineEdit>("identifierField")->text(), c.email);
        // Lets the message run out, leaving the bar empty for the next row.
        clock->advance(SnackBar::defaultDurationMs);
        EXPECT_EQ(snackBarText(), QString());
    }
    fake.clearRouteRules();
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(LoginScreenTest, TheStateCurrentWhenTheScreenIsBuiltGetsNoReaction)
{
    // The error is made before the screen exists. A screen that reacted to the state it finds, and
    // not to changes alone, would announce an old failure on opening.
    auth->add(AuthLoginRequested { QStringLiteral("nobody@center.test"), kPassword });
    ASSERT_TRUE(drive([&] { return auth->state().status == AuthStatus::error; }));
    open();
    QApplication::processEvents();
    EXPECT_EQ(snackBarText(), QString());

    // The same refusal again, now with the screen listening, shows that the silence above was not
    // a missing connection.
    signIn(QStringLiteral("nobody@center.test"), kPassword);
    ASSERT_TRUE(drive([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة"));
}

TEST_F(LoginScreenTest, AssistantsSignInWithTheDigitsOfTheirPhoneAtTheStaffDomain)
{
    open();
    click("assistantLoginTab");
    EXPECT_EQ(find<LabelledField>("identifierFieldBox")->label(), QStringLiteral("رقم الهاتف"));
    EXPECT_EQ(find<QLineEdit>("identifierField")->placeholderText(), QStringLiteral("01xxxxxxxxx"));

    // Blanks and the dash are dropped, so the part before the at sign is 01012345678.
    signIn(QStringLiteral(" 010 1234-5678 "), kPassword);
    // No such account was set up, so an error is the expected end; what matters is the address
    // that was sent.
    ASSERT_TRUE(drive([&] { return auth->state().status == AuthStatus::error; }));
    EXPECT_EQ(sentEmail(), QStringLiteral("01012345678@") + AppConfig::staffLoginDomain());
}

TEST_F(LoginScreenTest, AssistantModeRefusesWhatIsNotAMobileNumber)
{
    open();
    click("assistantLoginTab");
    const struct
    {
        const char *name;
        QString text;
        QString message;
    } cases[] = {
        { "empty", QString(), QStringLiteral("رقم الهاتف مطلوب") },
        { "letters", QStringLiteral("assistant"), QStringLiteral("رقم الهاتف غير صالح (مثال: 01012345678)") },
        { "international form", QStringLiteral("+201012345678"),
            QStringLiteral("رقم الهاتف غير صالح (مثال: 01012345678)") },
    };
    // The password is valid in each row, so the identifier alone holds the form back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.text, kPassword);
        EXPECT_EQ(errorUnder("identifierField"), c.message);
    }
    QApplication::processEvents();
    EXPECT_EQ(authRequests("token"), 0);

    // Back in the e-mail mode the number typed is no address.
    type("identifierField", QStringLiteral("01012345678"));
    // Changing the tab keeps the text but clears the message, because that message belonged to the
    // phone rule. The text is judged by the address rule at the next press.
    click("teacherLoginTab");
    EXPECT_EQ(find<QLineEdit>("identifierField")->text(), QStringLiteral("01012345678"));
    EXPECT_EQ(errorUnder("identifierField"), QString()) << "the phone's message left under the address";
    click("loginButton");
    EXPECT_EQ(errorUnder("identifierField"), QStringLiteral("البريد الإلكتروني غير صحيح"));
}

TEST_F(LoginScreenTest, ThePasswordIsSentExactlyAsTypedAndTheEyeShowsIt)
{
    open();
    EXPECT_EQ(find<QLineEdit>("passwordField")->echoMode(), QLineEdit::Password);
    // The toggle changes how the password is displayed; the text sent below is unaffected.
    click("passwordFieldToggle");
    EXPECT_EQ(find<QLineEdit>("passwordField")->echoMode(), QLineEdit::Normal);

    // " pa ss " has 1 + 2 + 1 + 2 + 1 = 7 characters, enough to pass the length check. Trimmed or
    // stripped of blanks it would reach the backend as another password.
    signIn(QStringLiteral("teacher@school.com"), QStringLiteral(" pa ss "));
    ASSERT_TRUE(drive([&] { return auth->state().status == AuthStatus::error; }));
    EXPECT_EQ(fake.requestsTo("POST", "/auth/v1/token").last().json()["password"].toString(),
        QStringLiteral(" pa ss "));
}

TEST_F(LoginScreenTest, TheResetDialogSendsTheTypedAddressOnlyWhenThereIsOne)
{
    // An account without a centre is enough for a reset; its id is kept to check whom the mail is
    // for.
    const QString userId = fake.createUser(QStringLiteral("owner@center.test"), kPassword);
    open();
    // Differs from the account's address, so text carried over into the dialog would be noticed.
    type("identifierField", QStringLiteral("typed@school.com"));
    click("forgotPasswordLink");
    ForgotPasswordDialog *dialog = resetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Nothing is taken over from the sign-in form.
    EXPECT_EQ(in<QLineEdit>(dialog, "resetEmailField")->text(), QString());

    // Pressed with the field empty: the dialog stays open for another try and no request leaves.
    QTest::mouseClick(in<QPushButton>(dialog, "resetSendButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(authRequests("recover"), 0);

    QLineEdit *field = in<QLineEdit>(dialog, "resetEmailField");
    QTest::keyClicks(field, QStringLiteral("owner@center.test"));
    QTest::mouseClick(in<QPushButton>(dialog, "resetSendButton"), Qt::LeftButton);
    // The dialog closes at once and does not wait for the backend's answer.
    EXPECT_FALSE(dialog->isVisible());

    // A completed reset request leaves the holder unauthenticated, not back at its initial state.
    ASSERT_TRUE(drive([&] { return auth->state().status == AuthStatus::unauthenticated; }));
    // Asserted and not just expected, because first() below needs a mail to be there.
    ASSERT_EQ(fake.mails().size(), 1);
    EXPECT_EQ(fake.mails().first().kind, QStringLiteral("recovery"));
    EXPECT_EQ(fake.mails().first().userId, userId);
    // Success is not announced on this screen.
    EXPECT_EQ(snackBarText(), QString());
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(LoginScreenTest, AFailedResetRequestIsShownLikeAFailedSignIn)
{
    // The rule is in place before the dialog opens, so the one request made meets the refusal.
    fake.failRoute(QStringLiteral("POST"), QStringLiteral("/auth/v1/recover"), 429,
        QJsonObject { { "code", 429 }, { "error_code", "over_email_send_rate_limit" },
            { "msg", "email rate limit exceeded" } });
    open();
    click("forgotPasswordLink");
    ForgotPasswordDialog *dialog = resetDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(in<QLineEdit>(dialog, "resetEmailField"), QStringLiteral("owner@center.test"));
    QTest::mouseClick(in<QPushButton>(dialog, "resetSendButton"), Qt::LeftButton);
    ASSERT_TRUE(
        drive([&] { return auth->state().status == AuthStatus::error && !snackBarText().isEmpty(); }));
    // The backend's own text is shown as it came, in English, where a refused sign-in gets an
    // Arabic message.
    EXPECT_EQ(snackBarText(), QStringLiteral("email rate limit exceeded"));
}

TEST_F(LoginScreenTest, CancellingTheResetDialogSendsNothing)
{
    open();
    click("forgotPasswordLink");
    ForgotPasswordDialog *dialog = resetDialog();
    ASSERT_NE(dialog, nullptr);
    // A valid address is typed so that cancelling is the one reason nothing is sent.
    QTest::keyClicks(in<QLineEdit>(dialog, "resetEmailField"), QStringLiteral("owner@center.test"));
    QTest::mouseClick(in<QPushButton>(dialog, "resetCancelButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(authRequests("recover"), 0);
    // Still initial: the holder was never asked to do anything.
    EXPECT_EQ(auth->state().status, AuthStatus::initial);
}

TEST_F(LoginScreenTest, TheRegisterLinkLeadsToSignUp)
{
    open();
    click("registerLink");
    // The screen only asks to go there, and asks once; moving is the router's task.
    EXPECT_EQ(navigations, QStringList { QStringLiteral("/signup") });
}
