/*
 * Checks the subjects screen from the outside: loading, card looks, adding, renaming, deleting,
 * the way to the price dialog, and working offline. Most tests seed courses and prices, sign in,
 * open the screen and then compare three places: the cards, the notice, and the backend's rows or
 * requests. Route rules on the fake backend shape the timing and the failures; a held route keeps
 * a request waiting until its gate is released, and a failed route answers with an error status.
 * These rules must be set before the click or load they are meant to catch.
 */
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QVBoxLayout>

#include "core/database/app_database.h"
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/sync/sync_service.h"
#include "features/settings/data/settings_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "features/subjects/presentation/subject_card_palette.h"
#include "features/subjects/presentation/subjects_shimmer.h"
#include "platform/service_locator.h"
#include "shared/widgets/stat_card.h"
#include "subjects_screen_fixture.h"
#include "support/test_environment.h"

namespace {

using SubjectsScreenFlow = SubjectsScreenTest;

// Shared by the add and edit tests, which expect the same wording from both dialogs.
const QString duplicateNotice = QStringLiteral("هذه المادة موجودة بالفعل");
const QString requiredNotice = QStringLiteral("يرجى ملء جميع الحقول المطلوبة");

} // namespace

// Builds the screen by hand, since the router's own centre context has already found centre "c1".
TEST_F(SubjectsScreenFlow, WithoutACentreOnlyTheNoticeIsShownAndNothingIsRead)
{
    // The sign-in and the course make sure there is something that could be read; clearing the
    // requests afterwards leaves just those the screen itself would send.
    signInToCentre(centre);
    addCourse("math", "Math");
    fake.clearRequests();
    // A centre context that has not found the user's centre.
    CenterProvider noCentre;
    SubjectsRepository subjects { NetworkMonitor::instance() };
    SettingsRepository prices { NetworkMonitor::instance() };
    // The layout hands the screen to `host` as its parent, so `host` deletes it. As `host` is
    // declared after the repositories and the centre context, it is destroyed before them, and the
    // screen does not outlive the objects it was given.
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *shownScreen = new SubjectsScreen(subjects, prices, noCentre);
    layout->addWidget(shownScreen);
    host.resize(900, 600);
    host.show();
    // A whole second gives a read that should not happen the time to show up before its absence is
    // checked.
    settle(1000);

    auto *text = shownScreen->findChild<QLabel *>("noCentreText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("لم يتم العثور على بيانات الحساب"));
    // No bloc means there is nothing that could start a load.
    EXPECT_EQ(shownScreen->bloc(), nullptr);
    EXPECT_EQ(shownScreen->findChild<QWidget *>("subjectsView"), nullptr);
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/courses").isEmpty());
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/course_prices").isEmpty());
}

// Holds the courses request at a gate twice, once with no cards and once with two, to look at the
// screen in the middle of a load.
TEST_F(SubjectsScreenFlow, ThePlaceholderShowsOnlyWhileAnEmptyListLoadsAndAReloadKeepsTheCards)
{
    addCourse("math", "Math", {}, 3);
    addCourse("bio", "Biology");
    // Two enrolments against three students in Math: the statistic at the top and the badge on the
    // card count different tables, so mixing them up would show as 3 in place of 2.
    fake.table("student_enrollments").insert(QJsonObject { { "id", "e1" }, { "center_id", centre } });
    fake.table("student_enrollments").insert(QJsonObject { { "id", "e2" }, { "center_id", centre } });
    signInToCentre(centre);
    // The student statistic comes from the centre's counts, which have to be read after the
    // enrolments are in place.
    await(centerProvider().refreshCounts());

    // Set before the screen opens, or the first load could finish before the placeholder is looked
    // at.
    std::shared_ptr<FakeGate> courses = fake.holdRoute("GET", "/rest/v1/courses", 1);
    open(QStringLiteral("/subjects"));
    ASSERT_NE(shown("subjectsShimmer"), nullptr);
    EXPECT_EQ(shown("subjectsGrid"), nullptr);
    // One waiting request proves that the load has reached the backend, so release() has something
    // to let through.
    ASSERT_TRUE(drive([&] { return courses->waiting() == 1; }));
    courses->release();
    drive([this] { return bloc()->state().status == SubjectsStatus::success; });
    settle();
    EXPECT_EQ(shown("subjectsShimmer"), nullptr);
    EXPECT_EQ(cardNames(), (QStringList { "Math", "Biology" }));
    EXPECT_EQ(find<StatCard>("subjectsStat")->value(), "2");
    EXPECT_EQ(find<StatCard>("subjectsStat")->title(), QStringLiteral("المواد"));
    EXPECT_EQ(find<StatCard>("studentsStat")->value(), "2");
    EXPECT_EQ(find<StatCard>("studentsStat")->title(), QStringLiteral("الطلاب"));
    EXPECT_EQ(labelText(card("Math"), "studentCountBadgeText"), "3");

    // A reload once the cached list has aged: the cards stay while the backend answers slowly.
    clock->advance(6 * 60 * 1000);
    // The first gate is used up, so the reload needs a new one.
    courses = fake.holdRoute("GET", "/rest/v1/courses", 1);
    bloc()->add(LoadSubjects {});
    // The state still says success from the first load. Waiting for loading first makes sure that
    // the checks below look at the reload.
    drive([this] { return bloc()->state().status == SubjectsStatus::loading; });
    EXPECT_EQ(shown("subjectsShimmer"), nullptr);
    EXPECT_EQ(cardNames(), (QStringList { "Math", "Biology" }));
    ASSERT_TRUE(drive([&] { return courses->waiting() == 1; }));
    courses->release();
    drive([this] { return bloc()->state().status == SubjectsStatus::success; });
    EXPECT_EQ(cardNames(), (QStringList { "Math", "Biology" }));
}

// A failed load ends in the same empty view as a centre without subjects; the notice is what tells
// them apart.
TEST_F(SubjectsScreenFlow, AFailedFirstLoadShowsTheEmptyStateAndTheRedNotice)
{
    signInToCentre(centre);
    // Offline, nothing cached and a local database that cannot be opened: the read fails.
    setOnline(false);
    // The database path goes through this plain file as if it were a folder, so SQLite cannot
    // create or open anything below it.
    QFile blocker(TestEnvironment::tempPath() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Replaces the registered database before the screen opens, so the load meets the broken one.
    ServiceLocator::instance().registerSingleton<AppDatabase>(
        std::make_shared<AppDatabase>(blocker.fileName() + "/subjects.sqlite"));

    openSubjects();
    ASSERT_EQ(bloc()->state().status, SubjectsStatus::failure);
    ASSERT_TRUE(bloc()->state().errorMessage);
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), QStringLiteral("لا توجد مواد"));
    EXPECT_EQ(find<QLabel>("emptyHint")->text(), QStringLiteral("قم بإضافة مواد دراسية جديدة"));
    // The notice carries the bloc's message unchanged, so the test needs no fixed wording for the
    // failure.
    EXPECT_EQ(snackBarText(), *bloc()->state().errorMessage);
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(find<StatCard>("subjectsStat")->value(), "0");
}

// Covers a subject with neither prices nor a special fee, one with three prices, and one with just
// a fee.
TEST_F(SubjectsScreenFlow, CardsTakeTheirColourFromTheNameAndShowPricesOrTheFee)
{
    addCourse("a", "A");
    addCourse("math", "Math");
    addCourse("art", "Art", QJsonObject { { "fee", 150.75 } });
    addPrice("p1", "Math", QJsonObject { { "grade_level", QStringLiteral("الصف الأول الثانوي") } });
    // The lower-case name still belongs to "Math": names are matched without regard to case, which
    // is why the card below counts 3 prices and not 2.
    addPrice("p2", "math", QJsonObject { { "grade_level", QStringLiteral("الصف الثاني الثانوي") } });
    addPrice("p3", "Math");
    signInToCentre(centre);
    setBilling("per_session");
    openSubjects();

    // "A" is code unit 65, and 65 modulo 18 is 11: lime.
    EXPECT_EQ(SubjectCardPalette::indexFor("A"), 11);
    EXPECT_EQ(card("A")->color(), SubjectCardPalette::color(11));
    EXPECT_NE(card("A")->color(), card("Math")->color());

    SubjectCard *math = card("Math");
    EXPECT_EQ(labelText(math, "priceCountLabel"), QStringLiteral("3 سعر"));
    EXPECT_EQ(math->findChildren<QFrame *>("priceChip").size(), 3);
    // Sorted, because this test is about which grades appear and not about their order. The price
    // without a grade, p3, shows the general label.
    QStringList grades = labelTexts(math, "priceChipGrade");
    grades.sort();
    EXPECT_EQ(grades,
        (QStringList { QStringLiteral("الصف الأول الثانوي"), QStringLiteral("الصف الثاني الثانوي"),
            QStringLiteral("عام") }));
    // Math has the default fee of 300, yet its prices take the place of the fee badge.
    EXPECT_EQ(math->findChild<QWidget *>("feeBadge"), nullptr);

    SubjectCard *art = card("Art");
    // The fraction is cut off and not rounded: 150.75 shows as 150, where rounding would give 151.
    EXPECT_EQ(labelText(art, "feeBadgeText"), "150");
    EXPECT_NE(art->findChild<QLabel *>("feeBadgeIcon"), nullptr);
    EXPECT_TRUE(labelText(art, "priceCountLabel").isEmpty());
    EXPECT_TRUE(art->findChildren<QFrame *>("priceChip").isEmpty());
}

// Opens the same two prices under each billing type and compares the amounts on their chips.
TEST_F(SubjectsScreenFlow, PriceChipsFollowTheCentresBillingType)
{
    addCourse("math", "Math");
    // 50 a session, 8 sessions a month, no monthly price; and one with a monthly price of 340.
    addPrice("p1", "Math", QJsonObject { { "session_price", 50 }, { "sessions_per_month", 8 } });
    // This price has both amounts but no number of sessions, so a monthly amount of 340 can only
    // be the stored one.
    addPrice("p2", "Math",
        QJsonObject { { "grade_level", QStringLiteral("الصف الأول الثانوي") }, { "session_price", 45 },
            { "monthly_price", 340 } });
    signInToCentre(centre);

    const struct
    {
        const char *billing;
        const char *language;
        // Monthly billing uses the stored monthly price, or else session price times sessions: 50
        // × 8 = 400 for p1 and 340 for p2. Billing per session shows 50 and 45. Mixed billing
        // shows the monthly price where one is stored and the session price otherwise, hence 50
        // for p1 and 340 for p2.
        QStringList amounts;
    } cases[] = {
        { "monthly", "ar", { QStringLiteral("400 ج / شهر"), QStringLiteral("340 ج / شهر") } },
        { "monthly", "en", { QStringLiteral("400 ج / mo"), QStringLiteral("340 ج / mo") } },
        { "per_session", "ar", { QStringLiteral("50 ج"), QStringLiteral("45 ج") } },
        { "mixed", "ar", { QStringLiteral("50 ج"), QStringLiteral("340 ج / شهر") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.billing) + " " + c.language);
        // Set before the screen opens, so that its texts are made in the case's language.
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        setBilling(QString::fromLatin1(c.billing));
        // Leaves the screen, so that openSubjects() loads it again with the new billing type and
        // language and does not find the cards of the case before.
        router->go(QStringLiteral("/"));
        settle();
        openSubjects();
        SubjectCard *math = card("Math");
        ASSERT_NE(math, nullptr);
        EXPECT_EQ(labelTexts(math, "priceChipAmount"), c.amounts);
        // The price without a grade comes first; the order of the expected amounts relies on this.
        EXPECT_EQ(labelTexts(math, "priceChipGrade").first(), QStringLiteral("عام"));
    }
    // The locale is static and would outlive this test, while other tests compare Arabic texts.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

// The lift is animated, so the test waits for its end value in both directions before it looks at
// the shadow.
TEST_F(SubjectsScreenFlow, HoveringLiftsTheCardWithAShadowInItsColour)
{
    addCourse("math", "Math");
    signInToCentre(centre);
    openSubjects();
    SubjectCard *math = card("Math");
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(math->lift(), 0);

    hover(math, true);
    EXPECT_TRUE(math->isHovered());
    drive([math] { return math->lift() == SubjectCard::liftUnits; });
    // rgb() leaves out the transparency, which is checked on its own below. The tolerance there
    // allows for the rounding of a stored colour: in 8 bits a quarter is 64/255, about 0.251.
    EXPECT_EQ(math->shadowColor().rgb(), math->color().rgb());
    EXPECT_NEAR(math->shadowColor().alphaF(), 0.25, 0.01);

    // Back at rest the shadow is black again and no longer in the card's colour.
    hover(math, false);
    drive([math] { return math->lift() == 0; });
    EXPECT_EQ(math->shadowColor().rgb(), QColor(Qt::black).rgb());
}

// Runs through the refusals in one dialog that stays open, as a user correcting a name would.
TEST_F(SubjectsScreenFlow, AddRefusesBlankAndDuplicateNamesKeepingTheDialogOpenAsTyped)
{
    addCourse("math", "Math");
    signInToCentre(centre);
    openSubjects();

    click("addSubjectButton");
    ASSERT_NE(shown("subjectNameDialog"), nullptr);
    EXPECT_EQ(find<QLabel>("subjectNameLabel")->text(), QStringLiteral("اسم المادة *"));

    const struct
    {
        QString typed;
        QString notice;
    } refusals[] = {
        { QStringLiteral("  math "), duplicateNotice },
        { QStringLiteral("MATH"), duplicateNotice },
        { QStringLiteral("   "), requiredNotice },
        { QString(), requiredNotice },
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(qPrintable(refusal.typed));
        type("subjectNameField", refusal.typed);
        // Neighbouring cases expect the same text, so reading the current notice would not be
        // enough; noticeAfter() waits for a new bar, which proves that this click was refused too.
        EXPECT_EQ(noticeAfter([this] { click("saveOnlyButton"); }), refusal.notice);
        ASSERT_NE(shown("subjectNameDialog"), nullptr);
        // The field keeps the blanks around the name: trimming is for the comparison and does not
        // touch what was typed.
        EXPECT_EQ(find<QLineEdit>("subjectNameField")->text(), refusal.typed);
    }
    // Checked once after the loop, so it covers the four refusals together.
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/courses").isEmpty());
    EXPECT_EQ(cardNames(), (QStringList { "Math" }));
}

// Follows one add through its stages: dialog closed, request waiting, then stored and announced.
TEST_F(SubjectsScreenFlow, AnAddedSubjectIsStoredTrimmedAndItsNoticeFollowsTheStoredChange)
{
    addCourse("math", "Math");
    signInToCentre(centre);
    openSubjects();

    click("addSubjectButton");
    type("subjectNameField", "  Physics ");
    // The backend takes its time: nothing is announced before it has stored the subject.
    const std::shared_ptr<FakeGate> insert = fake.holdRoute("POST", "/rest/v1/courses", 1);
    click("saveOnlyButton");
    settle(100);
    // The dialog closes at once and does not wait for the backend's answer.
    EXPECT_EQ(shown("subjectNameDialog"), nullptr);
    ASSERT_TRUE(drive([&] { return insert->waiting() == 1; }));
    EXPECT_TRUE(snackBarText().isEmpty());

    insert->release();
    drive([this] { return !snackBarText().isEmpty(); });
    EXPECT_EQ(snackBarText(), QStringLiteral("نجاح: \"Physics\""));
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    // Finding the row by "Physics" shows that the blanks typed around the name were not stored.
    const std::optional<QJsonObject> stored = fake.table("courses").find("name", "Physics");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("center_id"), centre);
    EXPECT_EQ(cardNames(), (QStringList { "Math", "Physics" }));
    EXPECT_EQ(find<StatCard>("subjectsStat")->value(), "2");
}

// The counterpart of the test above: the dialog accepts the name, but the backend does not.
TEST_F(SubjectsScreenFlow, AnAddTheBackendRefusesShowsOnlyTheRedNotice)
{
    addCourse("math", "Math");
    signInToCentre(centre);
    openSubjects();
    fake.failRoute("POST", "/rest/v1/courses", 403, QJsonObject { { "message", "permission denied" } });

    click("addSubjectButton");
    type("subjectNameField", "Physics");
    const QString notice = noticeAfter([this] { click("saveOnlyButton"); });
    // Half a second leaves room for a wrong success notice to replace the red one. That is why the
    // checks below read the current bar again and do not rely on `notice` alone.
    settle(500);
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(notice, *bloc()->state().errorMessage);
    EXPECT_FALSE(snackBarText().contains(QStringLiteral("نجاح")));
    EXPECT_EQ(cardNames(), (QStringList { "Math" }));
}

// The second save button stores the subject and then moves to the course prices, so the test waits
// for a dialog on another screen.
TEST_F(SubjectsScreenFlow, SaveAndSetThePriceOpensTheNewSubjectsPriceDialogAndBackReturnsHere)
{
    signInToCentre(centre);
    openSubjects();

    click("addSubjectButton");
    type("subjectNameField", "Physics");
    click("saveAndPriceButton");
    drive([this] { return shown("priceDialog") != nullptr; });
    EXPECT_EQ(router->location(), QStringLiteral("/settings/course-prices"));
    EXPECT_NE(shown("coursePricesScreen"), nullptr);
    // The new subject is already chosen in the price dialog, so the name has travelled along with
    // the navigation.
    EXPECT_EQ(find<QComboBox>("subjectField")->currentText(), "Physics");

    // The dialog has to be closed before going back, as a user would do.
    required(qobject_cast<QDialog *>(shown("priceDialog")), QStringLiteral("the price dialog"))->reject();
    router->pop();
    // The location alone is not enough: cardNames() below needs the screen itself to be shown.
    drive([this] { return router->location() == QStringLiteral("/subjects") && screen(); });
    EXPECT_EQ(cardNames(), (QStringList { "Physics" }));
}

// Reaches the same price dialog as the test above, but from the menu of an existing card.
TEST_F(SubjectsScreenFlow, TheCardsPricesItemOpensThatSubjectsPrices)
{
    addCourse("math", "Math");
    signInToCentre(centre);
    openSubjects();
    choose(card("Math"), "pricesAction");
    drive([this] { return shown("priceDialog") != nullptr; });
    EXPECT_EQ(find<QComboBox>("subjectField")->currentText(), "Math");
}

// The first two names are refused without a request; the third goes through and must change
// nothing but the name.
TEST_F(SubjectsScreenFlow, EditRefusesBlankAndTakenNamesAndRenamesKeepingCountAndGrade)
{
    // The two students and the grade are there to be lost: a rename that rebuilt the subject from
    // its name alone would drop them.
    addCourse("math", "Math", QJsonObject { { "grade_level", QStringLiteral("الصف الأول الثانوي") } }, 2);
    addCourse("bio", "Biology");
    signInToCentre(centre);
    openSubjects();

    choose(card("Math"), "editAction");
    ASSERT_NE(shown("subjectNameDialog"), nullptr);
    EXPECT_EQ(find<QLabel>("subjectDialogTitle")->text(), QStringLiteral("تعديل: Math"));
    EXPECT_EQ(find<QLineEdit>("subjectNameField")->text(), "Math");
    type("subjectNameField", "  ");
    EXPECT_EQ(noticeAfter([this] { click("saveButton"); }), requiredNotice);
    type("subjectNameField", " biology");
    // Clashes with the other subject, again after trimming and without regard to case.
    EXPECT_EQ(noticeAfter([this] { click("saveButton"); }), duplicateNotice);
    ASSERT_NE(shown("subjectNameDialog"), nullptr);
    EXPECT_EQ(find<QLineEdit>("subjectNameField")->text(), " biology");
    EXPECT_TRUE(fake.requestsTo("PATCH", "/rest/v1/courses").isEmpty());

    // Its own name in another case is no clash.
    type("subjectNameField", " MATHS ");
    EXPECT_EQ(noticeAfter([this] { click("saveButton"); }), QStringLiteral("نجاح"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    // The renamed card keeps its place ahead of Biology.
    EXPECT_EQ(cardNames(), (QStringList { "MATHS", "Biology" }));
    EXPECT_EQ(labelText(card("MATHS"), "studentCountBadgeText"), "2");
    EXPECT_EQ(fake.table("courses").find("id", "math")->value("name"), "MATHS");
    // The checks sit inside the loop and would be skipped without a word if the subject were
    // missing from the cache; the flag turns that into a failure.
    bool found = false;
    for (const Subject &subject : cachedSubjects()) {
        if (subject.id == "math") {
            found = true;
            EXPECT_EQ(subject.name, "MATHS");
            EXPECT_EQ(subject.studentCount, 2);
            EXPECT_EQ(subject.gradeLevel, std::optional<QString>(QStringLiteral("الصف الأول الثانوي")));
        }
    }
    EXPECT_TRUE(found);
}

// Deletes one subject with success and then has the backend refuse the other.
TEST_F(SubjectsScreenFlow, DeleteAsksByNameRemovesAfterTheReloadAndARefusalKeepsTheCard)
{
    addCourse("math", "Math");
    addCourse("bio", "Biology");
    signInToCentre(centre);
    openSubjects();

    choose(card("Math"), "deleteAction");
    EXPECT_EQ(find<QLabel>("deleteQuestion")->text(), QStringLiteral("هل أنت متأكد من حذف مادة \"Math\"?"));
    EXPECT_EQ(noticeAfter([this] { click("confirmDeleteButton"); }), QStringLiteral("حذف: Math"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    // Read right after the notice: by the time the deletion is announced, the card is already
    // gone.
    EXPECT_EQ(cardNames(), (QStringList { "Biology" }));
    EXPECT_FALSE(fake.table("courses").find("id", "math"));

    // Added after the first deletion, which had to go through.
    fake.failRoute("DELETE", "/rest/v1/courses", 403, QJsonObject { { "message", "permission denied" } });
    choose(card("Biology"), "deleteAction");
    const QString notice = noticeAfter([this] { click("confirmDeleteButton"); });
    // Gives a late success notice or a wrongly removed card time to appear.
    settle(500);
    EXPECT_EQ(notice, *bloc()->state().errorMessage);
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(cardNames(), (QStringList { "Biology" }));
    EXPECT_TRUE(fake.table("courses").find("id", "bio"));
}

// Loads once online, then opens the screen again with the network off.
TEST_F(SubjectsScreenFlow, OfflineTheCardsAndPricesComeFromTheCachesAndAnAddIsQueued)
{
    addCourse("math", "Math");
    addPrice("p1", "Math");
    signInToCentre(centre);
    openSubjects();
    // This load fills the caches that the offline half reads, so the test stops here if it did not
    // work.
    ASSERT_EQ(cardNames(), (QStringList { "Math" }));

    router->go(QStringLiteral("/"));
    settle();
    // The app is told that it is offline, and the backend goes away as well, so the second opening
    // cannot get its cards from there.
    setOnline(false);
    fake.goAway();
    openSubjects();
    EXPECT_EQ(cardNames(), (QStringList { "Math" }));
    EXPECT_EQ(labelText(card("Math"), "priceCountLabel"), QStringLiteral("1 سعر"));

    click("addSubjectButton");
    type("subjectNameField", "Physics");
    // The same success notice as online, although the subject is so far just queued.
    EXPECT_EQ(noticeAfter([this] { click("saveOnlyButton"); }), QStringLiteral("نجاح: \"Physics\""));
    EXPECT_EQ(cardNames(), (QStringList { "Math", "Physics" }));
    const QList<SyncOperation> queued = sync->queue().operations();
    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(queued.size(), 1);
    // The queue names the table "subjects", while the backend's rows are in "courses".
    EXPECT_EQ(queued.first().tableName, "subjects");
    EXPECT_EQ(queued.first().type, SyncOperationType::Create);
    fake.comeBack();
}
