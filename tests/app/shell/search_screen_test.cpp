/*
 * Drives the search screen over a fake backend: text typed in one field searches students on the
 * server after a pause, and narrows groups that are read once and filtered on the machine. The
 * fixture seeds rows, signs in, opens the screen and waits on the state of its blocs before it
 * reads the visible cards back as texts. The fake records the roster calls in rosterCalls, which
 * is how the tests tell a search that was sent from one that was not. Rows and held routes must be
 * in place before the step that triggers the read.
 */
#include "app/shell/search_screen.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include "app/app_scope.h"
#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/theme_manager.h"
#include "features/groups/bloc/groups_bloc.h"
#include "features/students/bloc/students_bloc.h"
#include "features/students/data/students_repository.h"
#include "shared/widgets/elided_label.h"
#include "support/fake_students_roster.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

namespace {

constexpr const char *searchCentre = "c1";

// The search screen at "/search" over the fake backend's students (get_students_roster) and groups
// of centre "c1"; a group embeds its course.
class SearchScreenTest : public ScreenTest
{
protected:
    SearchScreenTest()
    {
        // The procedure writes its calls into rosterCalls, which searchedTexts() reads back.
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
        fake.table("courses").insert(
            QJsonObject { { "id", "math" }, { "name", "Math" }, { "center_id", searchCentre } });
        // No teacher rows are added here; the table is named so that the foreign keys below have
        // both ends.
        fake.table("teachers");
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("groups", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
    }

    void addStudent(const QString &id, const QString &name,
        const QString &status = QStringLiteral("accepted"), const QString &grade = {})
    {
        // An empty grade is left out of the enrollment altogether. The phone is built from the id,
        // so "s1" gets "0100s1", which the card test looks for.
        QJsonObject enrollment { { "status", status } };
        if (!grade.isEmpty())
            enrollment.insert("grade_level", grade);
        FakeStudentsRoster::addStudent(
            fake, id, name, QString::fromLatin1(searchCentre), enrollment, { { "phone", "0100" + id } });
    }

    // A group of `centre`; `fields` adds to or replaces its columns.
    void addGroup(const QString &id, const QString &name, QJsonObject fields = {})
    {
        QJsonObject row { { "id", id }, { "center_id", searchCentre }, { "group_name", name },
            { "status", "active" }, { "max_students", 0 }, { "current_students", 0 },
            { "created_at", "2026-01-01T10:00:00Z" } };
        // insert() replaces a key that is already there, so { "max_students", 25 } takes the place
        // of the default 0.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            row.insert(it.key(), it.value());
        fake.table("groups").insert(row);
    }

    // Signs in before opening, so the screen has its centre from the start and the first roster
    // read, with an empty text, is over when this returns.
    void openSearch()
    {
        signInToCentre(QString::fromLatin1(searchCentre));
        open(AppRoutes::search);
        waitForStudents();
    }

    SearchScreen *screen() const { return find<SearchScreen>(QStringLiteral("searchScreen")); }

    void waitForStudents()
    {
        // Uses shown() and a null check, not find(), because the screen or its bloc may not exist
        // yet while this polls. A failed read ends the wait too, so a test that needs rows has to
        // check them itself.
        drive([this] {
            auto *shownScreen = qobject_cast<SearchScreen *>(shown(QStringLiteral("searchScreen")));
            if (!shownScreen || !shownScreen->studentsBloc())
                return false;
            const StudentsStatus status = shownScreen->studentsBloc()->state().status;
            return status == StudentsStatus::success || status == StudentsStatus::failure;
        });
        settle(50);
    }

    // Leaves the groups tab current and its groups read. The index is set after the click, so the
    // result does not depend on which tab the click landed on.
    void showGroupsTab()
    {
        click(find<QTabWidget>(QStringLiteral("searchTabs"))->tabBar());
        auto *tabs = find<QTabWidget>(QStringLiteral("searchTabs"));
        tabs->tabBar()->setCurrentIndex(1);
        drive([this] {
            const GroupsBloc *bloc = screen()->groupsBloc();
            // The bloc is null until the groups are first needed; both `initial` and `loading`
            // mean that the read is not over.
            return bloc && bloc->state().status != GroupsStatus::loading
                && bloc->state().status != GroupsStatus::initial;
        });
        settle(50);
    }

    // Waits until the students' tab, loaded, lists `names`.
    void waitForStudentsShown(const QStringList &names)
    {
        // A fatal assertion in a helper leaves only the helper; the calling test carries on with
        // its next line.
        ASSERT_TRUE(drive([&] { return shownStudents() == names; }))
            << qPrintable(shownStudents().join(", "));
        waitForStudents();
    }

    template<typename T = QLabel> static T *part(QWidget *card, const char *name)
    {
        return requiredChild<T>(card, QString::fromLatin1(name));
    }

    // The search texts the roster was read with, in order.
    QStringList searchedTexts() const
    {
        QStringList texts;
        for (const QJsonObject &call : rosterCalls)
            texts << call.value("p_search_query").toString();
        return texts;
    }

    // The visible cards named `prefix` + id, top to bottom, as the texts of their `label`.
    QStringList shownCardTexts(const QString &prefix, const QString &label) const
    {
        QList<QWidget *> cards = screen()->findChildren<QWidget *>();
        // Hidden cards are dropped, so cards on the tab that is not current do not count: a test
        // must switch tabs before it reads the other list.
        cards.removeIf([&](QWidget *w) { return !w->objectName().startsWith(prefix) || !w->isVisible(); });
        // findChildren() follows the object tree, not the layout. Heights are compared in window
        // coordinates because cards may have different parents.
        std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        QStringList texts;
        for (QWidget *card : cards) {
            // The full text is compared, so a name shortened to fit the card still matches. A card
            // with neither kind of label adds nothing to the list.
            if (auto *elided = card->findChild<ElidedLabel *>(label))
                texts << elided->fullText();
            else if (auto *plain = card->findChild<QLabel *>(label))
                texts << plain->text();
        }
        return texts;
    }
    QStringList shownStudents() const
    {
        return shownCardTexts(QStringLiteral("studentCard_"), QStringLiteral("studentName"));
    }
    QStringList shownGroups() const
    {
        return shownCardTexts(QStringLiteral("groupCard_"), QStringLiteral("groupName"));
    }

    // Empty when the label is not shown, so comparing with a real text also proves that it is
    // visible.
    QString visibleText(const QString &name) const
    {
        auto *label = qobject_cast<QLabel *>(shown(name));
        return label ? label->text() : QString();
    }

    // Filled by the fake's roster procedure; the read made on opening is its first entry, with the
    // text "".
    QList<QJsonObject> rosterCalls;
};

} // namespace

TEST_F(SearchScreenTest, SendsOneSearchPerPauseAndNeverTheSameTextTwice)
{
    addStudent("s1", "Ahmed");
    addStudent("s2", "Abdo");
    openSearch();
    ASSERT_EQ(searchedTexts(), QStringList { "" });
    auto *field = find<QLineEdit>("searchField");
    EXPECT_EQ(field->placeholderText(), AppStrings::of().search());
    EXPECT_EQ(shown("searchClearButton"), nullptr);

    type("searchField", "ab");
    // Stops 20 ms short of the pause; the 40 ms that follow carry it 20 ms past the end.
    settle(SearchScreen::debounceMs - 20);
    EXPECT_EQ(searchedTexts(), QStringList { "" }) << "nothing goes before the pause ends";
    settle(40);
    waitForStudentsShown({ "Abdo" });
    EXPECT_EQ(searchedTexts(), (QStringList { "", "ab" })) << "one read for the last text, none for \"a\"";
    EXPECT_EQ(shownStudents(), QStringList { "Abdo" });
    EXPECT_NE(shown("searchClearButton"), nullptr);

    // A text changed and changed back within the pause is the text already searched.
    QTest::keyClick(field, Qt::Key_C);
    settle(100);
    // The field went from "ab" to "abc" and back to "ab", so when the pause ends there is nothing
    // new to send.
    QTest::keyClick(field, Qt::Key_Backspace);
    settle(SearchScreen::debounceMs + 100);
    EXPECT_EQ(searchedTexts(), (QStringList { "", "ab" }));

    click("searchClearButton");
    EXPECT_TRUE(field->text().isEmpty());
    settle(SearchScreen::debounceMs + 50);
    waitForStudentsShown({ "Ahmed", "Abdo" });
    // Clearing counts as a new text: the last one sent was "ab", so "" is sent again although it
    // was also the first.
    EXPECT_EQ(searchedTexts(), (QStringList { "", "ab", "" }));
    EXPECT_EQ(shownStudents(), (QStringList { "Ahmed", "Abdo" }));
    EXPECT_EQ(shown("searchClearButton"), nullptr);

    // Leaving within the pause sends nothing.
    type("searchField", "zz");
    settle(100);
    // The text "zz" is still waiting for its pause to end when the screen is left.
    router->go(AppRoutes::subjects);
    settle(SearchScreen::debounceMs + 200);
    EXPECT_FALSE(searchedTexts().contains("zz"));
}

TEST_F(SearchScreenTest, TheLastTextSentDecidesTheStudentsShownWhateverAnswersLast)
{
    addStudent("s1", "Ahmed");
    addStudent("s2", "Abdo");
    addStudent("s3", "Mona");
    openSearch();
    // Holds the request for "a" alone; the one for "ab" passes and is answered first.
    const std::shared_ptr<FakeGate> first = fake.holdWhere(
        [](const FakeRequest &request) { return request.json().toObject().value("p_search_query") == "a"; });

    type("searchField", "a");
    settle(SearchScreen::debounceMs + 20);
    QTest::keyClick(find<QLineEdit>("searchField"), Qt::Key_B);
    settle(SearchScreen::debounceMs + 20);
    // The two recorded calls are "" and "ab"; the one for "a" stands at the gate and has not
    // reached the procedure.
    ASSERT_TRUE(drive([&] { return rosterCalls.size() == 2 && first->waiting() == 1; }));
    waitForStudents();
    first->release(); // the answer for "a" arrives last
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // Gives the late answer its chance to do harm. "a" occurs in Ahmed, Abdo and Mona, so all
    // three would show if it were taken.
    settle();
    EXPECT_EQ(shownStudents(), QStringList { "Abdo" });
}

TEST_F(SearchScreenTest, StudentCardsShowTheirStatusAndOpenTheStudentInPlaceOfTheSearch)
{
    addStudent("s1", "Omar", "rejected"); // shown as inactive
    addStudent("s2", "", "accepted");
    openSearch();
    auto *omar = find<QWidget>("studentCard_s1");
    ASSERT_NE(omar, nullptr);
    auto *badge = part(omar, "statusBadge");
    EXPECT_EQ(badge->text(), QStringLiteral("غير نشط"));
    // This student has no grade, so the details begin with the separator and go on with the phone.
    EXPECT_EQ(part<ElidedLabel>(omar, "studentDetails")->fullText(), QStringLiteral(" • 0100s1"));
    EXPECT_EQ(part(find<QWidget>("studentCard_s2"), "studentAvatar")->text(), QStringLiteral("?"));

    // A loading holder hides what was shown behind the spinner.
    const std::shared_ptr<FakeGate> search = fake.holdRoute("POST", "/rest/v1/rpc/get_students_roster", 1);
    // The next roster read is held, which keeps the list loading long enough to look at the
    // spinner.
    type("searchField", "Om");
    settle(SearchScreen::debounceMs + 20);
    EXPECT_NE(shown("studentsListSpinner"), nullptr);
    EXPECT_EQ(shown("studentCard_s1"), nullptr);
    ASSERT_TRUE(drive([&] { return search->waiting() == 1; }));
    search->release();
    waitForStudentsShown({ "Omar" });
    EXPECT_EQ(shownStudents(), QStringList { "Omar" });

    click(find<QWidget>("studentCard_s1"));
    ASSERT_TRUE(drive([this] { return router->location() == QStringLiteral("/students/s1"); }));
    EXPECT_FALSE(router->canPop()) << "the details replace the search";

    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    open(AppRoutes::search);
    waitForStudents();
    EXPECT_EQ(part(find<QWidget>("studentCard_s1"), "statusBadge")->text(), QStringLiteral("Inactive"));
    // The locale is static and outlives this test, so Arabic is set again for the tests that
    // follow.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

TEST_F(SearchScreenTest, GroupsAreFoundByNameTeacherOrSubjectInAnyCase)
{
    addStudent("s1", "Ahmed");
    addGroup("g1", "math 1",
        { { "max_students", 25 }, { "current_students", 12 }, { "teacher_name", "Mr. Adel" },
            { "location_name", "Hall A" } });
    // Has no subject in its own name: "Math" comes from the embedded course, which is what lets
    // the search for "MATH" find it.
    addGroup("g2", "Algebra", { { "course_id", "math" }, { "current_students", 7 } });
    addGroup("g3", "Physics", { { "current_students", 3 } });
    openSearch();
    EXPECT_EQ(screen()->groupsBloc(), nullptr) << "the groups are read when their tab is first shown";
    showGroupsTab();
    EXPECT_EQ(shownGroups().size(), 3);

    auto *physics = find<QWidget>("groupCard_g3");
    EXPECT_EQ(
        part<ElidedLabel>(physics, "groupTeaching")->fullText(), QStringLiteral("بدون مادة • بدون معلم"));
    // max_students is 0 here, so the count stands alone; with a limit of 25 the next card reads
    // "12/25".
    EXPECT_EQ(part(physics, "groupOccupancy")->text(), QStringLiteral("3"));
    auto *math = find<QWidget>("groupCard_g1");
    EXPECT_EQ(part(math, "groupOccupancy")->text(), QStringLiteral("12/25"));
    EXPECT_TRUE(part<ElidedLabel>(math, "groupSchedule")->fullText().endsWith(QStringLiteral(" • Hall A")));
    EXPECT_EQ(part<ElidedLabel>(find<QWidget>("groupCard_g2"), "groupTeaching")->fullText(),
        QStringLiteral("Math • بدون معلم"));

    type("searchField", "MATH");
    settle(SearchScreen::debounceMs + 20);
    waitForStudents();
    // "math 1" matches by its name and Algebra by its course; Physics has neither.
    EXPECT_EQ(shownGroups().size(), 2);
    EXPECT_TRUE(shownGroups().contains("math 1"));
    EXPECT_TRUE(shownGroups().contains("Algebra"));
    type("searchField", "adel");
    settle(SearchScreen::debounceMs + 20);
    // Found through the teacher's name "Mr. Adel", whatever the case.
    EXPECT_EQ(shownGroups(), QStringList { "math 1" });

    type("searchField", "chemistry");
    settle(SearchScreen::debounceMs + 20);
    EXPECT_EQ(shownGroups(), QStringList {});
    EXPECT_EQ(visibleText("noResultsText"), QStringLiteral("لا توجد مجموعات"));

    click("searchClearButton");
    settle(SearchScreen::debounceMs + 20);
    EXPECT_EQ(shownGroups().size(), 3);
    // Four changes of text and still a single GET, the one made when the tab was first shown.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/groups").size(), 1)
        << "searching narrows the groups already read";
}

TEST_F(SearchScreenTest, ASearchBeforeTheGroupsTabWasShownReadsTheGroupsAndNarrowsThem)
{
    addGroup("g1", "math 1");
    addGroup("g2", "Physics");
    openSearch();
    const std::shared_ptr<FakeGate> groups = fake.holdRoute("GET", "/rest/v1/groups", 1);
    type("searchField", "phys");
    settle(SearchScreen::debounceMs + 20);
    // The search alone has created the bloc; the groups tab has not been opened yet.
    ASSERT_NE(screen()->groupsBloc(), nullptr);
    // The text is in place before the groups arrive, so the filter must be applied to rows that
    // come after it.
    ASSERT_TRUE(drive([&] { return groups->waiting() == 1; }));
    groups->release();
    ASSERT_TRUE(drive([this] { return screen()->groupsBloc()->state().status == GroupsStatus::success; }));
    find<QTabWidget>("searchTabs")->setCurrentIndex(1);
    settle();
    EXPECT_EQ(shownGroups(), QStringList { "Physics" });
}

TEST_F(SearchScreenTest, ACentreThatArrivesLateBuildsTheTabsWithoutLeavingTheScreen)
{
    addStudent("s1", "Ahmed");
    // Built directly and before any sign-in, since openSearch() would supply the centre first.
    SearchScreen standalone(studentsRepository(), scope->groupsRepository(), centerProvider());
    standalone.resize(900, 700);
    standalone.show();
    settle();
    // Looks the notice up on each call, and so also proves that it is still a child of the screen
    // after the centre arrives.
    const auto waitingNotice = [&] {
        return required(
            standalone.findChild<QWidget *>("searchWaitingForCentre"), "the waiting notice", &standalone);
    };
    EXPECT_TRUE(waitingNotice()->isVisible());
    // Without a centre there is no bloc and no roster call.
    EXPECT_EQ(standalone.studentsBloc(), nullptr);
    EXPECT_TRUE(rosterCalls.isEmpty());

    signInToCentre(QString::fromLatin1(searchCentre));
    ASSERT_TRUE(drive([&] {
        return standalone.studentsBloc()
            && standalone.studentsBloc()->state().status == StudentsStatus::success;
    }));
    EXPECT_FALSE(waitingNotice()->isVisible());
    EXPECT_NE(standalone.findChild<QWidget *>("studentCard_s1"), nullptr);
}

TEST_F(SearchScreenTest, OfflineBothTabsSearchWhatThisMachineKeeps)
{
    addGroup("g1", "math 1");
    addGroup("g2", "Physics");
    openSearch();
    showGroupsTab(); // the groups are kept for offline use
    QList<Student> stored;
    for (const auto &[id, name] : { std::pair { "s1", "Ahmed" }, std::pair { "s2", "Mona" } }) {
        Student student;
        student.id = QString::fromLatin1(id);
        student.name = QString::fromLatin1(name);
        student.phone = QStringLiteral("0100");
        student.createdAt = clock->now();
        stored.append(student);
    }
    // Puts the students straight into the local store, as the fake roster has none in this test.
    // The groups got there through the read above.
    studentsRepository()._saveToLocalDatabase(stored, true);
    // Leaves the search while still online, so that opening it again below happens wholly without
    // the backend.
    router->go(AppRoutes::subjects);
    settle();
    setOnline(false);
    fake.goAway();

    open(AppRoutes::search);
    waitForStudents();
    type("searchField", "mo");
    settle(SearchScreen::debounceMs + 20);
    waitForStudents();
    EXPECT_EQ(shownStudents(), QStringList { "Mona" });
    find<QTabWidget>("searchTabs")->setCurrentIndex(1);
    // Success with the backend gone means that the groups came from what this machine kept.
    ASSERT_TRUE(drive([this] { return screen()->groupsBloc()->state().status == GroupsStatus::success; }));
    type("searchField", "PHY");
    settle(SearchScreen::debounceMs + 20);
    EXPECT_EQ(shownGroups(), QStringList { "Physics" });

    // The field still holds "PHY" from the groups tab, so the student is searched for again before
    // the card is clicked.
    find<QTabWidget>("searchTabs")->setCurrentIndex(0);
    type("searchField", "mo");
    settle(SearchScreen::debounceMs + 20);
    waitForStudents();
    click(find<QWidget>("studentCard_s2"));
    ASSERT_TRUE(drive([this] { return router->location() == QStringLiteral("/students/s2"); }));
}

TEST_F(SearchScreenTest, RendersBothTabsInEveryThemeAndLanguage)
{
    addStudent("s1", "أحمد علي", "accepted", "الصف الأول الثانوي");
    addStudent("s2", "أمل حسن", "suspended", "الصف الثاني الثانوي");
    addStudent("s3", "أيمن سمير", "rejected", "الصف الثالث الثانوي");
    addGroup("g1", "رياضيات 1",
        { { "max_students", 25 }, { "current_students", 12 }, { "teacher_name", "أ. عادل" },
            { "location_name", "قاعة 2" }, { "course_id", "math" } });
    addGroup("g2", "فيزياء", { { "current_students", 3 } });
    openSearch();
    // All three names begin with this letter, so the students' tab is rendered with a text in the
    // field and full results.
    type("searchField", "أ");
    settle(SearchScreen::debounceMs + 20);
    waitForStudents();
    resize(1100, 760);
    renderAll("search", "students_tab", [this]() -> QWidget * {
        waitForStudents();
        return nullptr;
    });
    showGroupsTab();
    // Cleared so that both groups are drawn: "فيزياء" has no teacher or subject, and its name
    // lacks the letter searched for above.
    type("searchField", "");
    settle(SearchScreen::debounceMs + 20);
    renderAll("search", "groups_tab", [this]() -> QWidget * {
        // Finds the tabs anew each time it is called and selects the groups, rather than relying
        // on a pointer or a tab choice from before.
        find<QTabWidget>("searchTabs")->setCurrentIndex(1);
        settle();
        return nullptr;
    });
}
