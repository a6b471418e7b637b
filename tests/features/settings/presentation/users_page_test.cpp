/*
 * Drives the staff users page through its list, its add dialog, its error state and its
 * five-minute cache, against a fake backend. A test fills the users table, signs in and calls
 * openPage(), which returns once the page has drawn something final. Creating an account goes
 * through the fixture's procedure, which records the parameters in `created` and adds a row, so a
 * later read of the table finds the new account. What was sent is checked through `created` and
 * the fake's request log, and what is shown through widgets found by object name.
 */
#include "features/settings/presentation/users_page.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>

#include "core/routing/app_router.h"
#include "shared/widgets/elided_label.h"
#include "support/screen_test.h"

namespace {

// The signed-in owner of centre "c1" on the staff users page, over a backend whose procedure
// makes the account and its users row as the real one does.
class UsersPageTest : public ScreenTest
{
protected:
    UsersPageTest()
    {
        // The call is recorded before the row is added, so the id comes from the new count: the
        // first account becomes "new-1". The reply's "new" is the id of no row, so a card named
        // after "new-1" can come only from reading the table again.
        fake.registerProcedure("create_staff_user", [this](const FakeCall &call) -> FakeReply {
            created.append(call.params);
            addUser("new-" + QString::number(created.size()), call.params.value("p_full_name").toString(),
                std::nullopt, call.params.value("p_phone").toString(), call.params.value("p_role").toString(),
                0);
            return QJsonObject { { "user_id", "new" } };
        });
    }

    // A users row of the centre, `daysAgo` old (the page lists the newest first).
    void addUser(const QString &id, const QString &name, std::optional<QString> email, const QString &phone,
        const QString &role, int daysAgo)
    {
        // std::nullopt leaves the email key out of the row, while QString("") stores an empty
        // text. Both are ways of having no email, and the card test uses both.
        QJsonObject row { { "id", id }, { "full_name", name }, { "phone", phone }, { "role", role },
            { "default_center_id", "c1" }, { "is_active", true },
            { "created_at", clock->now().addDays(-daysAgo).toUTC().toString(Qt::ISODateWithMs) } };
        if (email)
            row.insert("email", *email);
        fake.table("users").insert(row);
    }

    void openPage()
    {
        // A failed load counts as drawn too, so the error test can use this helper. The ASSERT
        // ends only this method when it fails; the calling test goes on.
        open("/settings/users", 1280, 860);
        ASSERT_TRUE(drive([&] { return page() && !page()->state().loading && listDrawn(); }));
        settle();
    }

    // The page shows its cards, its empty state or its error.
    bool listDrawn() const
    {
        if (shown("usersEmpty") || shown("usersError"))
            return true;
        // Cards are found by the prefix of their object name, since each ends in its account's id.
        // findChildren also returns hidden widgets, hence the visibility check.
        for (QWidget *card : window.findChildren<QWidget *>(QRegularExpression("^staffUserCard_"))) {
            if (card->isVisible())
                return true;
        }
        return false;
    }

    // nullptr while the page is not on screen, which lets a wait poll it; usersPage() is for
    // places where the page has to be there.
    UsersPage *page() const { return qobject_cast<UsersPage *>(shown("usersPage")); }
    UsersPage *usersPage() const { return required(page(), QStringLiteral("the users page")); }
    // The account's card, or nullptr while none is shown.
    QWidget *card(const QString &id) const { return shown("staffUserCard_" + id); }
    QWidget *userCard(const QString &id) const
    {
        return required(card(id), QStringLiteral("the card of user %1").arg(id));
    }
    template<typename T = QLabel> static T *part(QWidget *card, const char *name)
    {
        return requiredChild<T>(card, QString::fromLatin1(name));
    }
    QDialog *dialog() const { return qobject_cast<QDialog *>(shown("addUserDialog")); }
    // Counts what the backend was asked so far, so a test compares the number before and after a
    // step instead of expecting a fixed one.
    int userReads() const { return int(fake.requestsTo("GET", "/rest/v1/users").size()); }
    int creations() const { return int(fake.requestsTo("POST", "/rest/v1/rpc/create_staff_user").size()); }

    void openDialog()
    {
        click("addUserButton");
        ASSERT_TRUE(drive([&] { return dialog() != nullptr; }));
    }

    QList<QJsonObject> created;
};

} // namespace

TEST_F(UsersPageTest, ACentreWithoutStaffShowsTheBannerAboveTheEmptyState)
{
    signInToCentre();
    openPage();
    QWidget *banner = shown("soloTeacherBanner");
    QWidget *empty = shown("usersEmptyTitle");
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(find<QLabel>("usersEmptyTitle")->text(), "لا يوجد مستخدمين");
    EXPECT_EQ(find<QLabel>("usersEmptyHint")->text(), "اضغط على + لإضافة مستخدم جديد");
    EXPECT_EQ(find<QLabel>("soloTeacherTitle")->text(), "وضع المدرس المستقل (إدارة فردية مرنة 💡)");
    // Both points are mapped to the window because the two widgets may have different parents. The
    // banner's lower edge has to lie above the top of the title.
    EXPECT_LT(banner->mapTo(&window, QPoint(0, banner->height())).y(), empty->mapTo(&window, QPoint()).y());
}

TEST_F(UsersPageTest, EachCardShowsWhatItsAccountHasAndTheRoleOnItsChip)
{
    // The ages run from 4 days down to 0. The last two rows share the age 0, so their order among
    // themselves is not checked.
    addUser("u-super", "sara", QString("sara@x.test"), "0101", "super_admin", 4);
    addUser("u-acc", "منى", std::nullopt, "", "accountant", 3);
    addUser("u-blank", "", QString(""), "0102", "center_admin", 2);
    addUser("u-staff", "علي", std::nullopt, "0103", "center_staff", 1);
    addUser("u-desk", "هدى", std::nullopt, "0104", "reception", 0);
    addUser("u-odd", "زياد", std::nullopt, "0105", "night_guard", 0);
    signInToCentre();
    openPage();
    EXPECT_EQ(shown("usersEmptyTitle"), nullptr);

    // The avatar is the first letter in upper case, "S" for "sara", and empty for an account
    // without a name. The two admin roles are highlighted, and a role the page has no label for,
    // "night_guard", is shown as it is stored.
    const struct
    {
        const char *id;
        const char *avatar;
        bool email;
        bool phone;
        const char *chip;
        bool highlighted;
    } cases[] = {
        { "u-super", "S", true, true, "مدير النظام", true },
        { "u-acc", "م", false, false, "محاسب", false },
        { "u-desk", "ه", false, true, "استقبال", false },
        { "u-odd", "ز", false, true, "night_guard", false },
        { "u-blank", "", false, true, "مدرس (صاحب المنصة)", true },
        { "u-staff", "ع", false, true, "مساعد", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        QWidget *shownCard = card(c.id);
        ASSERT_NE(shownCard, nullptr);
        EXPECT_EQ(part(shownCard, "staffUserAvatar")->text(), c.avatar);
        // findChild is used here because a missing email or phone row is an expected result: it
        // gives nullptr, which is compared with the flag.
        EXPECT_EQ(shownCard->findChild<QWidget *>("staffUserEmail") != nullptr, c.email);
        EXPECT_EQ(shownCard->findChild<QWidget *>("staffUserPhone") != nullptr, c.phone);
        QLabel *chip = part(shownCard, "staffUserRole");
        EXPECT_EQ(chip->text(), c.chip);
        EXPECT_EQ(chip->property("highlighted").toBool(), c.highlighted);
    }
    // The label may shorten what it paints, so the text is compared through fullText().
    EXPECT_EQ(part<ElidedLabel>(userCard("u-super"), "staffUserEmailText")->fullText(), "sara@x.test");
    // Newest first.
    EXPECT_LT(userCard("u-staff")->y(), userCard("u-super")->y());
}

TEST_F(UsersPageTest, AnEmptyOrBlankNameOrPhoneIsRequiredAndNothingIsSent)
{
    signInToCentre();
    openPage();
    // The cases run one after another in the same open dialog, and each types both fields again,
    // so nothing is left from the case before. Spaces alone count as missing: "   " with a good
    // phone brings up the name's error and not the phone's.
    const struct
    {
        const char *name;
        QString fullName;
        QString phone;
        bool nameMissing;
        bool phoneMissing;
    } cases[] = {
        { "both empty", "", "", true, true },
        { "empty phone", "علي", "", false, true },
        { "blank name", "   ", "01000000011", true, false },
        { "blank phone", "علي", "  ", false, true },
    };
    openDialog();
    EXPECT_EQ(find<QComboBox>("newUserRoleField")->currentText(), "مساعد (مراجعة حضور وإدارة مجاميع)")
        << "a new account starts on the assistant's role";
    EXPECT_FALSE(find<QLabel>("newUserNameError")->isVisible())
        << "nothing is checked before the first press";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        type("newUserNameField", c.fullName);
        type("newUserPhoneField", c.phone);
        click("submitNewUserButton");
        settle();
        ASSERT_NE(dialog(), nullptr) << "the dialog stays open";
        QLabel *nameError = find<QLabel>("newUserNameError");
        QLabel *phoneError = find<QLabel>("newUserPhoneError");
        EXPECT_EQ(nameError->isVisible(), c.nameMissing);
        EXPECT_EQ(phoneError->isVisible(), c.phoneMissing);
        // The text has to go as well as the label. After "both empty" the next case has a name, so
        // the name's error must be empty again while the phone's stays.
        EXPECT_EQ(nameError->text(), c.nameMissing ? "مطلوب" : "");
        EXPECT_EQ(phoneError->text(), c.phoneMissing ? "مطلوب" : "");
    }
    EXPECT_EQ(creations(), 0);
    click("cancelNewUserButton");
    ASSERT_TRUE(drive([&] { return dialog() == nullptr; }));
    EXPECT_EQ(creations(), 0);
}

TEST_F(UsersPageTest, OfflineTheDialogClosesAndTheRefusalShowsInRedWithTheListUnchanged)
{
    addUser("u1", "منى", std::nullopt, "0101", "center_staff", 1);
    signInToCentre();
    openPage();
    // The connection goes after the list has loaded, so the card of "u1" is on screen already and
    // must outlive the refused save.
    setOnline(false);
    openDialog();
    type("newUserNameField", "علي");
    type("newUserPhoneField", "01000000011");
    click("submitNewUserButton");
    ASSERT_TRUE(drive([&] { return dialog() == nullptr; }));
    ASSERT_TRUE(drive([&] { return snackBarKind() == SnackBarKind::failure; }));
    EXPECT_EQ(snackBarText(), "فشل إضافة المستخدم: Adding users is only available online");
    EXPECT_FALSE(usersPage()->state().loading);
    EXPECT_NE(card("u1"), nullptr);
    EXPECT_EQ(usersPage()->state().users.size(), 1);
    EXPECT_EQ(creations(), 0);
}

TEST_F(UsersPageTest, ANewAccountIsAnnouncedAndTheRefreshedListShowsIt)
{
    addUser("u1", "منى", std::nullopt, "0101", "center_staff", 1);
    signInToCentre();
    openPage();
    openDialog();
    // The spaces around the name and the phone must be gone from what is sent: "  سمر علي "
    // arrives as "سمر علي" and " 01000000011" without its leading space.
    type("newUserNameField", "  سمر علي ");
    type("newUserPhoneField", " 01000000011");
    choose("newUserRoleField", "مدرس (صاحب المنصة)");
    click("submitNewUserButton");
    ASSERT_TRUE(drive([&] { return dialog() == nullptr; }));
    ASSERT_TRUE(drive([&] { return card("new-1") != nullptr; }));
    // Asks all messages shown so far, since this one need not be the one on screen by the time the
    // new card has appeared.
    EXPECT_TRUE(snackBarsShown().contains("تم إضافة المستخدم بنجاح"));
    ASSERT_EQ(created.size(), 1);
    // The phone and the password are shown this once, on the access card.
    ASSERT_TRUE(drive([&] { return shown("staffAccessCard") != nullptr; }));
    EXPECT_EQ(find<QLabel>("staffAccessPhone")->text(), "01000000011");
    // The test types no password, so the page supplies it. The card must show the very one that
    // was sent, or the new account could not sign in with what its owner is told.
    EXPECT_EQ(find<QLabel>("staffAccessPassword")->text(), created.first().value("p_password").toString());
    EXPECT_EQ(find<QLabel>("staffAccessRole")->text(), "مدرس (صاحب المنصة)");
    click("staffAccessDone");
    ASSERT_TRUE(drive([&] { return shown("staffAccessCard") == nullptr; }));
    EXPECT_EQ(created.first().value("p_full_name"), "سمر علي");
    EXPECT_EQ(created.first().value("p_phone"), "01000000011");
    EXPECT_EQ(created.first().value("p_role"), "center_admin");
    EXPECT_EQ(created.first().value("p_password").toString().size(), 6);
    // The new row is 0 days old and "u1" is one day old, so the new card comes first.
    EXPECT_LT(userCard("new-1")->y(), userCard("u1")->y());
}

TEST_F(UsersPageTest, AFailedLoadShowsTheErrorAndRetryLoadsAgain)
{
    addUser("u1", "منى", std::nullopt, "0101", "center_staff", 1);
    signInToCentre();
    // The last argument limits the failure to one request, so the retry succeeds with nothing else
    // changed. It is set after the sign-in, so that no request made there can use it up.
    fake.failRoute("GET", "/rest/v1/users", 500, QJsonObject { { "message", "boom" } }, 1);
    openPage();
    ASSERT_NE(shown("usersErrorText"), nullptr);
    EXPECT_TRUE(find<QLabel>("usersErrorText")->text().startsWith("حدث خطأ: "));
    click("retryUsersButton");
    ASSERT_TRUE(drive([&] { return card("u1") != nullptr; }));
    EXPECT_EQ(shown("usersErrorText"), nullptr);
}

TEST_F(UsersPageTest, ASecondOpeningWithinFiveMinutesShowsTheCachedListWithoutARequest)
{
    addUser("u1", "منى", std::nullopt, "0101", "center_staff", 1);
    signInToCentre();
    openPage();
    ASSERT_NE(card("u1"), nullptr);
    // Taken after the first opening, whose own reads are thus left out of the comparison.
    const int reads = userReads();
    open("/settings");
    // 290,000 ms are 4 minutes 50 seconds, ten seconds inside the five minutes. The page is left
    // before the clock moves, so openPage() really opens it a second time.
    clock->advance(290'000);
    openPage();
    ASSERT_NE(card("u1"), nullptr);
    EXPECT_EQ(userReads(), reads);
}

TEST_F(UsersPageTest, ATeacherTypingTheAddressLandsInTheirOwnSettings)
{
    // Registered before the sign-in, so the session has the teacher's role by the time the address
    // is entered.
    fake.registerProcedure("get_my_role", [](const FakeCall &) { return FakeReply("teacher"); });
    signInToCentre();
    router->go("/settings/users");
    // The staff accounts are the managers' alone; the settings around them are everybody's.
    ASSERT_TRUE(drive([&] { return router->location() == "/settings"; }));
    EXPECT_EQ(page(), nullptr);
}
