/*
 * Fills in the sign-up form as a user would and checks the layout, the field errors, the request
 * that reaches the fake backend and the route that follows. A click on the create button either
 * stops at validation, with errors under the fields and no request, or passes through the shared
 * auth bloc to the backend. The outcome comes back as a navigation or a snack bar. Tests call open
 * before touching any field, and set up backend accounts or triggers before the click that needs
 * them.
 */
#include "features/auth/presentation/signup_screen.h"

#include <QJsonArray>

#include "auth_screen_fixture.h"
#include "features/auth/presentation/widgets/labelled_field.h"
#include "shared/widgets/app_button.h"

namespace {

class SignupScreenTest : public AuthScreenTest
{
protected:
    // Null until open() has run.
    SignupScreen *screen = nullptr;

    // The default width lies well above the 600 at which the two-column layout begins.
    void open(int width = 1200) { screen = show(new SignupScreen(*auth), width); }

    void fillForm(const QString &name, const QString &phone, const QString &email, const QString &password,
        const QString &confirmation)
    {
        type("fullNameField", name);
        type("phoneField", phone);
        type("emailField", email);
        type("passwordField", password);
        type("confirmPasswordField", confirmation);
    }

    // The backend's own trigger: the profile row and an inactive centre for every new account.
    void createCentreOnSignUp()
    {
        // Runs when a sign-up reaches the fake, so it must be installed before the click. The new
        // user's id ties the two rows together: it is the profile's id and the centre's
        // admin_user_id.
        fake.onSignUp([this](const QJsonObject &user) {
            const QString id = user.value("id").toString();
            fake.table("users").insert(QJsonObject { { "id", id }, { "email", user.value("email") },
                { "full_name", user.value("user_metadata")["full_name"] }, { "user_type", "center_admin" } });
            fake.table("centers").insert(QJsonObject { { "id", "c-new" }, { "name", "سنتر جديد" },
                { "admin_user_id", id }, { "is_active", false }, { "approval_status", "pending" } });
        });
    }
};

} // namespace

TEST_F(SignupScreenTest, NarrowWindowsGetOneColumnAndWiderOnesTheBrandingPanelBesideTheForm)
{
    // 599 and 600 bracket the breakpoint: the first is still compact, the second already wide.
    open(599);
    EXPECT_TRUE(screen->isCompact());
    EXPECT_FALSE(find<QWidget>("brandingPanel")->isVisible());
    EXPECT_TRUE(find<QWidget>("compactLogo")->isVisible());
    // These pointers are used again after the resize, so the test relies on the layout moving the
    // same widgets instead of rebuilding them.
    auto *name = find<QWidget>("fullNameFieldBox");
    auto *phone = find<QWidget>("phoneFieldBox");
    EXPECT_LT(name->y(), phone->y());

    type("fullNameField", QStringLiteral("أحمد"));
    resize(600);
    EXPECT_FALSE(screen->isCompact());
    EXPECT_TRUE(find<QWidget>("brandingPanel")->isVisible());
    EXPECT_FALSE(find<QWidget>("compactLogo")->isVisible());
    EXPECT_TRUE(find<QWidget>("brandRow")->isVisible());
    // Name and phone share a line; the form panel comes first in reading order (right in Arabic).
    EXPECT_EQ(name->mapTo(&window, QPoint()).y(), phone->mapTo(&window, QPoint()).y());
    // Positions are mapped to the window because x() and y() are relative to each widget's own
    // parent.
    EXPECT_GT(name->mapTo(&window, QPoint()).x(), phone->mapTo(&window, QPoint()).x());
    EXPECT_GT(find<QWidget>("signupFormPanel")->x(), find<QWidget>("brandingPanel")->x());
    EXPECT_EQ(find<QLineEdit>("fullNameField")->text(), QStringLiteral("أحمد"));
}

TEST_F(SignupScreenTest, RefusesAFormWithMissingOrMismatchedFieldsAndSendsNothing)
{
    open();
    // Each field breaks one rule: name and phone hold only blanks, the address ends in a blank,
    // the password has five characters where six are needed, and the confirmation has one more
    // than the password.
    fillForm(QStringLiteral("   "), QStringLiteral("  "), QStringLiteral("teacher@school.com "),
        QStringLiteral("12345"), QStringLiteral("123456"));
    click("createAccountButton");

    EXPECT_EQ(errorUnder("fullNameField"), QStringLiteral("الاسم مطلوب"));
    EXPECT_EQ(errorUnder("phoneField"), QStringLiteral("رقم الهاتف مطلوب"));
    EXPECT_EQ(errorUnder("emailField"), QStringLiteral("البريد الإلكتروني غير صحيح"));
    EXPECT_EQ(errorUnder("passwordField"), QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل"));
    EXPECT_EQ(errorUnder("confirmPasswordField"), QStringLiteral("كلمات المرور غير متطابقة"));

    // A confirmation that differs only by a trailing blank is still a different password.
    fillForm(QStringLiteral("أحمد"), QStringLiteral("01012345678"), QStringLiteral("teacher@school.com"),
        QStringLiteral("secret1"), QStringLiteral("secret1 "));
    click("createAccountButton");
    // A second attempt clears the error of a field that has since been corrected.
    EXPECT_EQ(errorUnder("fullNameField"), QString());
    EXPECT_EQ(errorUnder("confirmPasswordField"), QStringLiteral("كلمات المرور غير متطابقة"));

    // Lets anything the click queued run first, so that a count of zero means no request was made.
    QApplication::processEvents();
    EXPECT_EQ(authRequests("signup"), 0);
    EXPECT_EQ(auth->state().status, AuthStatus::initial);
}

TEST_F(SignupScreenTest, RegistersTheTeacherAndGoesToThePendingScreenWhenTheNewCentreAwaitsApproval)
{
    createCentreOnSignUp();
    open();
    // The blanks around name and phone must be gone from the request, while the password's leading
    // and inner blanks must arrive untouched.
    fillForm(QStringLiteral("  أحمد محمد "), QStringLiteral(" 01012345678 "),
        QStringLiteral("ahmed+math@school.online"), QStringLiteral(" pass 1"), QStringLiteral(" pass 1"));
    click("createAccountButton");

    // Busy while the backend works: the button spins and refuses clicks.
    EXPECT_TRUE(find<AppButton>("createAccountButton")->isLoading());
    ASSERT_TRUE(drive([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations, QStringList { QStringLiteral("/pending-approval") });
    EXPECT_FALSE(find<AppButton>("createAccountButton")->isLoading());

    // Must stop the test on failure, since first() below needs a non-empty list.
    ASSERT_EQ(authRequests("signup"), 1);
    const QJsonObject sent = fake.requestsTo("POST", "/auth/v1/signup").first().json().toObject();
    EXPECT_EQ(sent.value("email").toString(), QStringLiteral("ahmed+math@school.online"));
    EXPECT_EQ(sent.value("password").toString(), QStringLiteral(" pass 1"));
    const QJsonObject metadata = sent.value("data").toObject();
    EXPECT_EQ(metadata.value("full_name").toString(), QStringLiteral("أحمد محمد"));
    EXPECT_EQ(metadata.value("phone").toString(), QStringLiteral("01012345678"));
    EXPECT_EQ(metadata.value("center_type").toString(), QStringLiteral("individual"));
}

TEST_F(SignupScreenTest, ShowsTheBackendsRefusalInARedSnackBarAndKeepsTheForm)
{
    // The account exists beforehand, which is what makes the backend refuse the same address.
    fake.createUser(QStringLiteral("taken@school.com"), kPassword);
    open();
    fillForm(QStringLiteral("أحمد"), QStringLiteral("01012345678"), QStringLiteral("taken@school.com"),
        kPassword, kPassword);
    click("createAccountButton");
    // Waits for the bloc's error and for the snack bar, as the checks below read both.
    ASSERT_TRUE(
        drive([&] { return auth->state().status == AuthStatus::error && !snackBarText().isEmpty(); }));

    EXPECT_EQ(snackBarText(), QStringLiteral("هذا البريد الإلكتروني مسجل بالفعل"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_TRUE(navigations.isEmpty());
    EXPECT_EQ(find<QLineEdit>("emailField")->text(), QStringLiteral("taken@school.com"));
}

TEST_F(SignupScreenTest, TheEyeButtonsShowAndHideEachPasswordOnItsOwn)
{
    open();
    auto *password = find<QLineEdit>("passwordField");
    auto *confirmation = find<QLineEdit>("confirmPasswordField");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Password);
    // Only the first toggle is clicked, so the confirmation staying hidden shows that the two
    // fields share no state.
    click("passwordFieldToggle");
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Password);
}

TEST_F(SignupScreenTest, TheLoginLinkLeadsBackToSignIn)
{
    open();
    click("loginLink");
    // Checked without driving the event loop: the link navigates within the click.
    EXPECT_EQ(navigations, QStringList { QStringLiteral("/login") });
}
