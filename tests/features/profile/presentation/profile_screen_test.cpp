/*
 * Checks the profile screen from the user's stored metadata to the request a save sends. For a
 * signed-in user, storeMetadata prepares the metadata, the screen is opened and loads it into form
 * and card, and save() clicks and waits for a message. sentMetadata then shows what went out and
 * storedMetadata what the service holds after merging. A second fixture puts the screen in a plain
 * window with nobody signed in. Metadata has to be stored before the screen opens, because the
 * screen fills its fields as it loads.
 */
#include "features/profile/presentation/profile_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/routing/app_router.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "support/await.h"
#include "support/screen_test.h"

namespace {

// What the profile card shows, read by object name.
template<typename Base> class ProfileLook : public Base
{
protected:
    // `find` belongs to a base that depends on the template parameter, so it needs `this->` to be
    // looked up and `template` for the angle bracket to be read as template arguments.
    QString text(const QString &name) const { return this->template find<QLabel>(name)->text(); }
    // Reads the full text, so a check does not depend on how much of it fits the label's width.
    QString elided(const QString &name) const { return this->template find<ElidedLabel>(name)->fullText(); }
};

// The signed-in administrator's profile over the fake authentication service, which merges the
// metadata a save sends into what it holds, key by key, as the real service does.
class ProfileScreenTest : public ProfileLook<ScreenTest>
{
protected:
    // Writes `metadata` over the signed-in user's (a null removes a key), as another device would
    // have saved it before this screen opened.
    void storeMetadata(const QJsonObject &metadata)
    {
        UserAttributes attributes;
        attributes.data = metadata;
        await(SupabaseClientManager::auth().updateUser(attributes));
        // This update is itself a PUT to the user route. Its request is dropped so that
        // sentMetadata cannot take it for the screen's save.
        fake.clearRequests();
    }

    // A profile screen opened afresh, loaded from the user as signed in now.
    void openAlone(int width = 1280)
    {
        // Leaving for another route first makes the step to /profile a real navigation, so a loop
        // does not go on with the screen of the case before.
        router->go("/settings");
        ASSERT_TRUE(drive([&] { return router->location() == "/settings"; }));
        open("/profile", width, 900);
        ASSERT_TRUE(drive([&] { return shown("profileScreen") != nullptr; }));
        settle();
    }

    // Presses save and waits for the answer's message.
    void save()
    {
        // An earlier message may still be counted, so the wait is for one more than before the
        // click. Failure brings a message too, so callers check its kind themselves.
        const qsizetype before = snackBarsShown().size();
        click("profileSaveButton");
        ASSERT_TRUE(drive([&] { return snackBarsShown().size() > before; }));
    }

    // The metadata the last save sent.
    QJsonObject sentMetadata() const
    {
        // Gives an empty object when no save was sent, so a check for a key then fails without a
        // crash.
        const QList<FakeRequest> puts = fake.requestsTo("PUT", "/auth/v1/user");
        return puts.isEmpty() ? QJsonObject() : puts.last().json().toObject().value("data").toObject();
    }

    // The service's side after the merge, including keys the profile never sends.
    QJsonObject storedMetadata() const
    {
        return fake.user(SupabaseClientManager::currentUser()->id).value("user_metadata").toObject();
    }
};

// The screen alone in the window, with nobody signed in.
class ProfileWithoutUserTest : public ProfileLook<ScreenWindowTest>
{
};

} // namespace

TEST_F(ProfileWithoutUserTest, TheFieldsAreEmptyAndASaveFailsInRed)
{
    window.layout()->addWidget(new ProfileScreen);
    window.resize(1280, 900);
    window.show();
    settle();
    for (const char *field :
        { "profileFullNameField", "profileJobTitleField", "profilePhoneField", "profileAddressField" })
        EXPECT_TRUE(find<QLineEdit>(field)->text().isEmpty()) << field;
    EXPECT_TRUE(find<QPlainTextEdit>("profileBioField")->toPlainText().isEmpty());
    // The form fields stay empty, while the card fills the gaps with placeholders, "U" standing in
    // for the first letter of a name.
    EXPECT_EQ(text("profileAvatar"), "U");
    EXPECT_EQ(text("profileCardJobTitle"), "معلم مستقل");
    EXPECT_EQ(elided("profileCardPhone"), "غير محدد");
    EXPECT_EQ(elided("profileCardAddress"), "غير محدد");

    click("profileSaveButton");
    ASSERT_TRUE(drive([&] { return snackBarKind().has_value(); }));
    EXPECT_TRUE(snackBarText().startsWith("خطأ: ")) << qPrintable(snackBarText());
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
}

TEST_F(ProfileScreenTest, TheRouteOpensTheStoredDetailsAndASaveSendsThemTrimmedKeepingOtherKeys)
{
    signInToCentre();
    // Neither a name nor an address is stored here: the name expected below comes from the
    // sign-in, and the missing address shows as the card's placeholder.
    storeMetadata({ { "role", "center_admin" }, { "phone", "0100" }, { "job_title", "مدرس رياضيات" },
        { "bio", "نبذة" } });
    open("/profile", 1440, 900);
    ASSERT_TRUE(drive([&] { return shown("profileFullNameField") != nullptr; }));
    EXPECT_EQ(find<QLineEdit>("profileFullNameField")->text(), "مدير السنتر");
    EXPECT_EQ(find<QLineEdit>("profilePhoneField")->text(), "0100");
    EXPECT_EQ(find<QPlainTextEdit>("profileBioField")->toPlainText(), "نبذة");
    EXPECT_EQ(text("profileCardJobTitle"), "مدرس رياضيات");
    EXPECT_EQ(elided("profileCardEmail"), "owner@c1.test");
    EXPECT_EQ(elided("profileCardAddress"), "غير محدد");

    type("profileFullNameField", "  علي حسن  ");
    type("profileAddressField", " الدقي ");
    // Spaces alone are trimmed to an empty text, which is still sent. Leaving the key out would
    // keep the old job title, since the service merges key by key.
    type("profileJobTitleField", "   ");
    save();
    EXPECT_EQ(snackBarText(), "تم الحفظ بنجاح");
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);

    const QJsonObject sent = sentMetadata();
    EXPECT_EQ(sent.value("full_name"), "علي حسن");
    EXPECT_EQ(sent.value("address"), "الدقي");
    EXPECT_EQ(sent.value("job_title"), "");
    EXPECT_EQ(sent.value("phone"), "0100");
    EXPECT_FALSE(sent.contains("center_id")) << "the profile sends only the keys it owns";
    const QJsonObject stored = storedMetadata();
    EXPECT_EQ(stored.value("full_name"), "علي حسن");
    // The centre and the role were not part of the save and survive through the merge.
    EXPECT_EQ(stored.value("center_id"), "c1");
    EXPECT_EQ(stored.value("role"), "center_admin");
    // The fields keep what was typed; the card shows it as of the save.
    EXPECT_EQ(find<QLineEdit>("profileFullNameField")->text(), "  علي حسن  ");
    // The letter comes from the trimmed name; taken from the text as typed it would be a space.
    // The emptied job title falls back to the placeholder.
    EXPECT_EQ(text("profileAvatar"), "ع");
    EXPECT_EQ(text("profileCardJobTitle"), "معلم مستقل");
}

TEST_F(ProfileScreenTest, TheBirthDateGoesBackExactlyAsStored)
{
    signInToCentre();
    // The stored text must come back character for character. Parsing it and writing it out again
    // could turn the plain date into a date-time or lose the text that is no ISO date.
    const struct
    {
        const char *name;
        QJsonValue stored; // null: none stored
        QJsonValue sent;
    } cases[] = {
        { "none is written as null", QJsonValue::Null, QJsonValue::Null },
        { "a plain date stays a plain date", "1990-05-01", "1990-05-01" },
        { "a date-time stays as it was", "1990-05-01T00:00:00.000", "1990-05-01T00:00:00.000" },
        { "a text that is no ISO date is kept", "01/05/1990", "01/05/1990" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A null removes the key, so a case without a date does not inherit one stored earlier.
        storeMetadata({ { "birth_date", c.stored } });
        openAlone();
        save();
        ASSERT_EQ(snackBarKind(), SnackBarKind::success);
        // Checked apart from the value, because an explicit null must be sent and a missing key
        // would be a different request.
        ASSERT_TRUE(sentMetadata().contains("birth_date"));
        EXPECT_EQ(sentMetadata().value("birth_date"), c.sent);
        // A sent null removes the key in the merge, and value() on a missing key gives Undefined,
        // not Null.
        EXPECT_EQ(storedMetadata().value("birth_date"),
            c.stored.isNull() ? QJsonValue(QJsonValue::Undefined) : c.stored);
    }
}

TEST_F(ProfileScreenTest, TheAvatarShowsTheFirstLetterOfTheNameInCapitals)
{
    signInToCentre();
    // Arabic has no capitals, so its letter stays as it is. An empty name gives the same "U" as
    // having no user.
    const struct
    {
        const char *name;
        QString fullName;
        QString letter;
    } cases[] = {
        { "latin", "ali", "A" },
        { "arabic", "علي", "ع" },
        { "empty", "", "U" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeMetadata({ { "full_name", c.fullName } });
        openAlone();
        EXPECT_EQ(text("profileAvatar"), c.letter);
    }
}

TEST_F(ProfileScreenTest, WhileSavingTheButtonRefusesClicks)
{
    signInToCentre();
    openAlone();
    // Holding the answer back keeps the screen in its saving state for as long as the test needs,
    // so the extra clicks surely fall within it.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("PUT", "/auth/v1/user");
    auto *button = find<AppButton>("profileSaveButton");
    click(button);
    ASSERT_TRUE(drive([&] { return gate->waiting() == 1; }));
    EXPECT_TRUE(button->isLoading());
    click(button);
    click(button);
    settle();
    EXPECT_EQ(gate->waiting(), 1);
    gate->release();
    ASSERT_TRUE(drive([&] { return !button->isLoading(); }));
    // Counted again after the release, in case a refused click had been kept and sent once the
    // first save ended.
    EXPECT_EQ(fake.requestsTo("PUT", "/auth/v1/user").size(), 1);
    EXPECT_EQ(snackBarText(), "تم الحفظ بنجاح");
}

TEST_F(ProfileScreenTest, TheCardStandsBesideTheFormFromSixHundredWide)
{
    signInToCentre();
    openAlone(599);
    // Both pointers are used again after the resize, so the screen has to rearrange these two
    // widgets and not build new ones.
    QWidget *card = find("profileCard");
    QWidget *form = find("profileForm");
    settle();
    // geometry() is relative to the parent, so these comparisons hold only while card and form
    // share one.
    EXPECT_LE(card->geometry().bottom(), form->geometry().top())
        << "below 600 the card stands above the form";

    resize(600, 900);
    ASSERT_TRUE(drive([&] { return card->geometry().top() == form->geometry().top(); }));
    EXPECT_FALSE(card->geometry().intersects(form->geometry()));
    // At three to seven, 500 shared pixels split into 150 and 350, and 350 is more than 300.
    // Testing for twice the width leaves room for rounding.
    EXPECT_GT(form->width(), card->width() * 2) << "three to seven";
}

TEST_F(ProfileScreenTest, RendersInEveryLookAtADesktopAndAPhonesWidth)
{
    signInToCentre();
    // The address and the bio are long, so the narrow width has to deal with text that does not
    // fit on one line.
    storeMetadata({ { "full_name", "أحمد سامي عبد الرحمن" }, { "job_title", "مدرس أول رياضيات" },
        { "phone", "01000000001" }, { "address", "١٢ شارع التحرير، الدقي، الجيزة، جمهورية مصر العربية" },
        { "bio", "أعمل في تدريس الرياضيات للمرحلة الثانوية منذ خمسة عشر عاماً." } });
    for (const int width : { 1440, 390 }) {
        SCOPED_TRACE(width);
        renderAll("profile", "profile_" + QString::number(width), [&]() -> QWidget * {
            openAlone(width);
            return nullptr;
        });
    }
}
