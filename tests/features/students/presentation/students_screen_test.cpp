/*
 * Drives the students screen by clicks, typing and scrolling on named widgets, and checks both
 * what is shown and what was asked of the fake backend. A test usually adds students, opens the
 * roster, acts, and lets the work finish with settle, waitUntilIdle or drive before it looks.
 * rosterCalls keeps the parameters of the roster reads: its size tells how often the roster was
 * read, its last entry which page and filters were asked for. Many expected counts rest on a page
 * of twenty students. The last test takes the backend away and looks at the local database and the
 * sync queue instead.
 */
#include "features/students/presentation/students_screen.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>

#include "core/database/app_database.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "features/students/data/students_repository.h"
#include "features/students/presentation/roster_table.h"
#include "roster_screen_fixture.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/filter_panel.h"
#include "shared/widgets/search_filter_bar.h"
#include "support/await.h"
#include "support/pdf_read_back.h"
#include "support/recording_share_service.h"
#include "support/test_environment.h"

namespace {

using StudentsScreenTest = RosterScreenTest;

} // namespace

// The screen is built by hand here rather than opened by the router, so that it exists before a
// centre is known. Its bloc is null until then. Signing in afterwards must build the roster inside
// the same screen and read it just once.
TEST_F(StudentsScreenTest, WithoutACentreShowsOnlyItsNoteAndBuildsTheRosterOnceTheCentreIsKnown)
{
    StudentsScreen standalone(studentsRepository(), centerProvider());
    standalone.resize(1000, 700);
    standalone.show();
    ASSERT_TRUE(drive([&] {
        auto *notice = standalone.findChild<QLabel *>("noCentreText");
        return notice && notice->isVisible();
    }));
    EXPECT_EQ(requiredChild<QLabel>(&standalone, "noCentreText")->text(),
        QStringLiteral("لم يتم العثور على بيانات الحساب"));
    EXPECT_EQ(standalone.bloc(), nullptr);

    addStudents(3);
    signInToCentre(centerId);
    // view() is tested first because bloc() is null while the screen has no centre; the order of
    // the && keeps the wait from going through a null pointer.
    ASSERT_TRUE(drive(
        [&] { return standalone.view() && standalone.bloc()->state().status == StudentsStatus::success; }));
    EXPECT_FALSE(requiredChild<QLabel>(&standalone, "noCentreText")->isVisible());
    EXPECT_EQ(rosterCalls.size(), 1);
    EXPECT_EQ(rosterCalls[0].value("p_center_id").toString(), centerId);
}

TEST_F(StudentsScreenTest, ASignedInUserWithoutACentreGetsTheNoteAndNothingIsRead)
{
    signInWithoutCentre();
    open("/students");
    settle();
    EXPECT_EQ(labelText("noCentreText"), QStringLiteral("لم يتم العثور على بيانات الحساب"));
    EXPECT_EQ(shown("studentsView"), nullptr);
    EXPECT_TRUE(rosterCalls.isEmpty());
}

// Twelve students are fewer than a page of 20, so the first answer already shows that nothing
// follows. Neither the wheel nor the jump to the end may cause a second read.
TEST_F(StudentsScreenTest, AShortFirstPageSaysAllIsShownAndScrollingReadsNothingMore)
{
    addStudents(12);
    openRoster();
    EXPECT_EQ(shownNames().size(), 12);
    EXPECT_EQ(labelText("allResultsShown"), QStringLiteral("ظهرت جميع النتائج"));
    ASSERT_NE(shown("allResultsShown"), nullptr);

    wheel(page(), 5);
    scrollToEnd(page());
    settle();
    EXPECT_EQ(rosterCalls.size(), 1);
}

// Forty-five students come as pages of 20, 20 and 5. Only the short third page shows that the list
// has ended, so the note must be absent after the first page and present after the third read.
TEST_F(StudentsScreenTest, ScrollingNearTheEndOfThePageOrOfTheSidewaysStripReadsTheNextPage)
{
    addStudents(45);
    openRoster();
    EXPECT_EQ(shownNames().size(), 20);
    EXPECT_EQ(shown("allResultsShown"), nullptr);

    scrollToEnd(page());
    waitUntilIdle();
    EXPECT_EQ(shownNames().size(), 40);
    scrollToEnd(page());
    waitUntilIdle();
    EXPECT_EQ(shownNames().size(), 45);
    EXPECT_NE(shown("allResultsShown"), nullptr);
    EXPECT_EQ(rosterCalls.size(), 3);

    // In a window narrower than the table the strip scrolls sideways, and its far end reads on.
    click("refreshButton");
    waitUntilIdle();
    // The refresh starts again at the first page, which drops the list from 45 to 20 and leaves a
    // second page for the sideways strip to ask for.
    EXPECT_EQ(shownNames().size(), 20);
    resize(640, 860);
    settle();
    // If the table fitted the window, the strip would have no range and the wheel would move
    // nothing, so this is settled before the strip is tried.
    ASSERT_GT(strip()->horizontalScrollBar()->maximum(), 0);
    wheel(strip(), 1, Qt::Horizontal);
    waitUntilIdle();
    EXPECT_EQ(shownNames().size(), 40);
    EXPECT_EQ(rosterCalls.last().value("p_page").toInt(), 2);
}

// Twenty-five suspended students fill one page and part of a second, so the second read shows
// whether the filter is sent again. If it were dropped there, the one active student could slip
// into the list.
TEST_F(StudentsScreenTest, AStatusFilterStaysForTheNextPagesAndAllSendsNeitherFilter)
{
    addStudents(25, "suspended");
    addStudent("a1", "Active One");
    openRoster();

    click("filterBarFilterButton");
    choose("filter_status", AppStrings::of().suspended());
    click("filterApplyButton");
    waitUntilIdle();
    EXPECT_EQ(rosterCalls.last().value("p_status").toString(), "suspended");
    scrollToEnd(page());
    waitUntilIdle();
    EXPECT_EQ(shownNames().size(), 25);
    EXPECT_FALSE(shownNames().contains("Active One"));
    EXPECT_EQ(rosterCalls.last().value("p_page").toInt(), 2);
    EXPECT_EQ(rosterCalls.last().value("p_status").toString(), "suspended");
    EXPECT_EQ(bloc().state().statusFilter, StudentStatus::suspended);

    click("filterBarFilterButton");
    choose("filter_status", QStringLiteral("الكل"));
    choose("filter_stage", QStringLiteral("الكل"));
    click("filterApplyButton");
    waitUntilIdle();
    EXPECT_TRUE(rosterCalls.last().value("p_status").isNull());
    EXPECT_TRUE(rosterCalls.last().value("p_grade_level").isNull());
    // Choosing the entry for all keeps both keys in the map with an empty value. The reopened
    // panel must give the same map, or it would offer other choices than the ones the list is
    // using.
    EXPECT_EQ(StudentsView::activeFilters(bloc().state()),
        (FilterValues { { "status", QString() }, { "stage", QString() } }));
    click("filterBarFilterButton");
    auto *panel = find<FilterPanel>("filterPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->values(), (FilterValues { { "status", QString() }, { "stage", QString() } }));
}

TEST_F(StudentsScreenTest, QuickTypingReadsTheRosterOnceForTheLastText)
{
    addStudent("s1", "Ali");
    addStudent("s2", "Alia");
    addStudent("s3", "Amal");
    addStudent("s4", "Omar");
    openRoster();

    type("searchField", "ali");
    // Typing starts a read only after the search pause. The pause is let run first, since waiting
    // for an idle bloc alone could end before the read has begun.
    settle(StudentsBloc::defaultSearchPauseMs);
    waitUntilIdle();
    EXPECT_EQ(shownNames(), (QStringList { "Ali", "Alia" }));
    QStringList searched;
    // Lists the search text of each roster read in order. The empty text is the opening read; a
    // read for a half-typed word such as "al" would show up as an extra entry.
    for (const FakeRequest &request : fake.requestsTo("POST", "/rest/v1/rpc/get_students_roster"))
        searched << request.json().toObject().value("p_search_query").toString();
    EXPECT_EQ(searched, (QStringList { "", "ali" })) << "one read for the first page, one for the typing";
}

// The rows are chosen so that the orders differ: by id Ali comes first, as added Mona, by date
// Omar. A sort that used the wrong key, or none, would therefore be seen.
TEST_F(StudentsScreenTest, SortsByRegistrationDateAndCountsTheLoadedStudents)
{
    addStudent("s1", "Mona", { { "status", "accepted" } }, { { "created_at", "2026-01-03T09:00:00Z" } });
    addStudent("s2", "Omar", { { "status", "suspended" } }, { { "created_at", "2026-01-01T09:00:00Z" } });
    addStudent("s0", "Ali", { { "status", "accepted" } }, { { "created_at", "2026-01-02T09:00:00Z" } });
    addStudent("s3", "Hana", { { "status", "rejected" } }, { { "created_at", "2026-01-04T09:00:00Z" } });
    openRoster();
    EXPECT_EQ(shownNames(), (QStringList { "Mona", "Omar", "Ali", "Hana" }));
    EXPECT_EQ(labelText("totalCountText"), QStringLiteral("4 الطلاب"));
    // The rejected student counts in the total but not as active, which gives 4 students and 2
    // active ones.
    EXPECT_EQ(labelText("activeCountText"), QStringLiteral("2 نشط"));
    EXPECT_EQ(labelText("overdueCountText"), QStringLiteral("0 متأخر"));

    choose("sortCombo", AppStrings::of().registrationDate());
    settle();
    EXPECT_EQ(shownNames(), (QStringList { "Omar", "Ali", "Mona", "Hana" }));
    choose("sortCombo", QStringLiteral("اسم الطالب"));
    settle();
    EXPECT_EQ(shownNames(), (QStringList { "Ali", "Hana", "Mona", "Omar" }));

    // A search shows fewer students; the figures follow the loaded list.
    type("searchField", "m");
    settle(StudentsBloc::defaultSearchPauseMs);
    waitUntilIdle();
    EXPECT_EQ(shownNames(), (QStringList { "Mona", "Omar" }));
    EXPECT_EQ(labelText("totalCountText"), QStringLiteral("2 الطلاب"));
}

// The backend holds 40 active and 5 suspended students while the screen loads only 20. Totals of
// 45 and 40 can therefore not come from counting the loaded rows.
TEST_F(StudentsScreenTest, OnceTheWholeRosterIsKeptTheFiguresAreTheCentresNotThePagesLoaded)
{
    addStudents(40);
    for (int i = 41; i <= 45; ++i)
        addStudent(
            QStringLiteral("s%1").arg(i), QStringLiteral("موقوف %1").arg(i), { { "status", "suspended" } });
    signInToCentre(QString::fromLatin1(centerId));
    // A whole read, as the sync makes, keeps the roster on this machine.
    ASSERT_EQ(await(studentsRepository().getStudents()).size(), 45);

    open(QStringLiteral("/students"));
    waitUntilIdle();
    // The figures may reach the header later than the page itself, so the total is waited for and
    // not read once.
    ASSERT_TRUE(drive([this] { return labelText("totalCountText") == QStringLiteral("45 الطلاب"); }))
        << qPrintable(labelText("totalCountText"));
    EXPECT_EQ(shownNames().size(), 20);
    EXPECT_EQ(labelText("activeCountText"), QStringLiteral("40 نشط"));
    EXPECT_EQ(labelText("overdueCountText"), QStringLiteral("0 متأخر"));

    // A search narrows the rows, not the centre's figures.
    type("searchField", "موقوف");
    settle(StudentsBloc::defaultSearchPauseMs);
    waitUntilIdle();
    // Only the five suspended students have this word in their names. The total stays at 45,
    // unlike in the test above, where no whole roster had been kept and the total followed the
    // search down to 2.
    EXPECT_EQ(shownNames().size(), 5);
    EXPECT_EQ(labelText("totalCountText"), QStringLiteral("45 الطلاب"));
    EXPECT_EQ(labelText("activeCountText"), QStringLiteral("40 نشط"));
}

// With no students the empty state takes the place of the closing note, so that note must not
// appear. Export answers with a message and hands nothing to the share service, and the button of
// the empty state leads to the add page.
TEST_F(StudentsScreenTest, AnEmptyRosterShowsTheEmptyStateAndHasNothingToExport)
{
    openRoster();
    auto *empty = find<EmptyState>("studentsEmptyState");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), QStringLiteral("لا يوجد طلاب"));
    EXPECT_EQ(empty->message(), QStringLiteral("ابدأ بإضافة طلاب جدد لمجموعاتك"));
    EXPECT_EQ(labelText("totalCountText"), QStringLiteral("0 الطلاب"));
    EXPECT_EQ(shown("allResultsShown"), nullptr);

    click("exportButton");
    EXPECT_EQ(snackBarText(), QStringLiteral("لا يوجد طلاب"));
    EXPECT_TRUE(TestEnvironment::shareService().shared().isEmpty());

    click("emptyStateAction");
    ASSERT_TRUE(drive([this] { return router->location() == "/students/add"; }));
}

TEST_F(StudentsScreenTest, ATeacherSeesTheRosterButIsNotOfferedToAddAStudent)
{
    // The answer for the role has to be registered before openRoster, because signing in there
    // already asks for it.
    fake.registerProcedure(
        QStringLiteral("get_my_role"), [](const FakeCall &) { return FakeReply("teacher"); });
    openRoster();
    ASSERT_EQ(centerProvider().role(), QStringLiteral("teacher"));
    ASSERT_NE(shown("studentsEmptyState"), nullptr);
    EXPECT_EQ(shown("emptyStateAction"), nullptr);
    EXPECT_EQ(shown("addStudentButton"), nullptr);
    ASSERT_NE(shown("exportButton"), nullptr) << "the rest of the header stays";
}

// Each row offers to change or delete its student only to a role whose card gives that.
TEST_F(StudentsScreenTest, ARowOffersToEditAndDeleteOnlyToTheRolesThatMay)
{
    addStudent("s1", "Omar");
    QString role;
    // The reply reads role through a reference, so assigning it in a round changes the backend's
    // answer without registering again. That is why role is declared outside the loop.
    fake.registerProcedure(
        QStringLiteral("get_my_role"), [&role](const FakeCall &) { return FakeReply(role); });
    const struct
    {
        const char *role;
        bool edit;
        bool remove;
    } cases[] = { { "teacher", false, false }, { "accountant", false, false }, { "reception", true, false },
        { "owner", true, true } };
    bool signedIn = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        role = QString::fromLatin1(c.role);
        if (!signedIn) {
            openRoster();
            signedIn = true;
        } else {
            // Signing in is done once. Later rounds refresh the provider to fetch the changed
            // role, then go to the start page and back, so that the roster is opened under the new
            // role.
            await(centerProvider().refresh());
            router->go(QStringLiteral("/"));
            settle();
            open(QStringLiteral("/students"));
            waitUntilIdle();
        }
        ASSERT_EQ(centerProvider().role(), role);
        QWidget *row = shown("studentRow_s1");
        ASSERT_NE(row, nullptr);
        QWidget *edit = requiredChild<QWidget>(row, "editButton");
        QWidget *remove = requiredChild<QWidget>(row, "deleteButton");
        // isVisibleTo asks whether the button would show if its row did. The result depends on
        // what is hidden inside the row and not on whether the row itself can be seen at the
        // moment.
        EXPECT_EQ(edit->isVisibleTo(row), c.edit);
        EXPECT_EQ(remove->isVisibleTo(row), c.remove);
        ASSERT_NE(requiredChild<QWidget>(row, "viewButton"), nullptr);
        EXPECT_TRUE(requiredChild<QWidget>(row, "viewButton")->isVisibleTo(row))
            << "every role opens the student";
    }
}

// Sorting by name turns the added order Omar, Ali, Mona into Ali, Mona, Omar. A document in that
// order shows that the export follows the screen and not the order in which the students were
// read.
TEST_F(StudentsScreenTest, ExportsTheShownStudentsInTheirOrderAndReportsAFailedExport)
{
    addStudent("s1", "Omar");
    addStudent("s2", "Ali");
    addStudent("s3", "Mona");
    openRoster();
    choose("sortCombo", QStringLiteral("اسم الطالب"));
    settle();

    click("exportButton");
    EXPECT_EQ(snackBarText(), AppStrings::of().loading());
    const QList<RecordingShareService::Shared> &shared = TestEnvironment::shareService().shared();
    ASSERT_EQ(shared.size(), 1);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern("students_list_\\d{13}\\.pdf"))
                    .match(shared[0].fileName)
                    .hasMatch())
        << qPrintable(shared[0].fileName);
    // The number in the name is the fixture clock's time in milliseconds, so the exact name can be
    // worked out as long as the clock has not moved since the click.
    EXPECT_EQ(
        shared[0].fileName, QStringLiteral("students_list_%1.pdf").arg(clock->now().toMSecsSinceEpoch()));
    const PdfReadBack pdf(shared[0].bytes);
    ASSERT_TRUE(pdf.isValid());
    const QString text = pdf.pageText(0);
    const qsizetype ali = text.indexOf("Ali"), mona = text.indexOf("Mona"), omar = text.indexOf("Omar");
    // indexOf gives -1 for a name that is not found. With ali at 0 or more and the positions
    // rising from there, a missing Mona or Omar fails the check as well.
    EXPECT_TRUE(ali >= 0 && ali < mona && mona < omar) << qPrintable(text);

    TestEnvironment::shareService().failWith(QStringLiteral("the disk is full"));
    click("exportButton");
    EXPECT_EQ(snackBarText(), QStringLiteral("حدث خطأ غير متوقع: the disk is full"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
}

// Takes one student through three saves: the first is stopped in the dialog and sends nothing, the
// second is refused by the backend, the third is accepted. The row and the stored student may
// change only after the third.
TEST_F(StudentsScreenTest, AQuickEditShowsItsOutcomeAndRefusesABlankName)
{
    addStudent("s1", "Omar", {}, { { "address", "Giza" } });
    openRoster();

    click(actionOf("s1", "editButton"));
    ASSERT_NE(shown("editStudentDialog"), nullptr);
    EXPECT_EQ(find<QLineEdit>("editAddressField")->text(), "Giza");
    type("editNameField", "   ");
    click("editSaveButton");
    EXPECT_NE(shown("editStudentDialog"), nullptr) << "a blank name is refused";
    EXPECT_EQ(labelText("editNameError"), QStringLiteral("يرجى إدخال اسم الطالب"));
    settle();
    EXPECT_TRUE(fake.requestsTo("PATCH", "/rest/v1/students").isEmpty());

    // The closing 1 limits this refusal to one request, so the same change goes through when it is
    // made again further down.
    fake.failRoute("PATCH", "/rest/v1/students", 400,
        QJsonObject { { "code", "23514" }, { "message", "phone is not valid" } }, 1);
    type("editNameField", "Omar Adel");
    click("editSaveButton");
    // The dialog is not held open for the backend's answer. The snack bar has to tell the outcome,
    // and the row keeps the old name when the change is refused.
    EXPECT_EQ(shown("editStudentDialog"), nullptr);
    ASSERT_TRUE(drive([this] { return snackBarKind() == SnackBarKind::failure; }));
    EXPECT_TRUE(
        snackBarText().endsWith(QStringLiteral("رفض الخادم بعض القيم المدخلة. راجعها وحاول مرة أخرى.")))
        << qPrintable(snackBarText());
    EXPECT_FALSE(snackBarsShown().contains(AppStrings::of().studentUpdated()))
        << "no success before the outcome";
    EXPECT_EQ(row("s1")->student().name, "Omar");

    click(actionOf("s1", "editButton"));
    type("editNameField", "Omar Adel");
    type("editAddressField", "Cairo");
    click("editSaveButton");
    ASSERT_TRUE(drive([this] { return snackBarText() == AppStrings::of().studentUpdated(); }));
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    EXPECT_EQ(shownNames(), QStringList { "Omar Adel" });
    EXPECT_EQ(fake.table("students").find("id", "s1")->value("address"), "Cairo");
}

TEST_F(StudentsScreenTest, AQuickEditChecksANewPhoneAsTheAddFormDoes)
{
    // A phone stored in another format, as an import may bring: kept as it is, it does not stop
    // an edit of the name.
    addStudent("s1", "Omar", {}, { { "phone", "(010) 1234-5678" } });
    openRoster();
    // The order matters: the stored form must be tried while it is still the stored one, because
    // the last case replaces it. The two refused numbers have ten digits, the accepted new one has
    // eleven, and the blanks around it are trimmed before it is saved.
    const struct
    {
        const char *typed;
        bool saved;
    } cases[] = {
        { "12 Nile Street, Giza", false },
        { "0101234567", false },
        { "", false },
        { "0191234567", false },
        { "(010) 1234-5678", true },
        { " 01112345678 ", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        click(actionOf("s1", "editButton"));
        ASSERT_NE(shown("editStudentDialog"), nullptr);
        type("editNameField", "Omar Adel");
        type("editPhoneField", QString::fromUtf8(c.typed));
        // The requests of earlier rounds stay recorded, so a round can only compare with the count
        // taken just before its own save.
        const qsizetype patches = fake.requestsTo("PATCH", "/rest/v1/students").size();
        click("editSaveButton");
        if (!c.saved) {
            EXPECT_NE(shown("editStudentDialog"), nullptr) << "the phone is refused";
            EXPECT_EQ(labelText("editPhoneError"), QStringLiteral("يرجى إدخال رقم هاتف صالح"));
            settle();
            EXPECT_EQ(fake.requestsTo("PATCH", "/rest/v1/students").size(), patches);
            // A refused dialog stays open, so it is cancelled and waited out before the next round
            // opens another under the same name.
            click("editCancelButton");
            ASSERT_TRUE(drive([this] { return !shown("editStudentDialog"); }));
            continue;
        }
        // The new request is waited for first. The snack bar may still show the success of the
        // round before, which would satisfy the next wait too early.
        ASSERT_TRUE(drive([&] { return fake.requestsTo("PATCH", "/rest/v1/students").size() > patches; }));
        ASSERT_TRUE(drive([this] { return snackBarText() == AppStrings::of().studentUpdated(); }));
        EXPECT_EQ(
            fake.table("students").find("id", "s1")->value("phone"), QString::fromUtf8(c.typed).trimmed());
    }
}

// Tries the same deletion three times: refused by the backend, cancelled in the dialog, and
// carried out. In the first two cases the list must stay as it was.
TEST_F(StudentsScreenTest, ADeletionShowsOnceTheBackendTookItAndRecountsTheCentre)
{
    addStudent("s1", "Omar");
    addStudent("s2", "Ali");
    openRoster();

    // Refuses the removal of the enrolment a single time, so the confirmed deletion at the end of
    // the test meets no refusal.
    fake.failRoute(
        "DELETE", "/rest/v1/student_enrollments", 403, QJsonObject { { "message", "not allowed" } }, 1);
    click(actionOf("s1", "deleteButton"));
    EXPECT_EQ(labelText("deleteStudentMessage"), QStringLiteral("هل أنت متأكد من حذف الطالب \"Omar\"?"));
    click("deleteConfirmButton");
    ASSERT_TRUE(drive([this] { return snackBarKind() == SnackBarKind::failure; }));
    EXPECT_TRUE(snackBarText().endsWith(QStringLiteral("ليست لديك صلاحية لهذا الإجراء.")))
        << qPrintable(snackBarText());
    EXPECT_FALSE(snackBarsShown().contains(QStringLiteral("تم حذف الطالب: Omar")));
    EXPECT_EQ(shownNames(), (QStringList { "Omar", "Ali" }));

    click(actionOf("s1", "deleteButton"));
    click("deleteCancelButton");
    settle();
    EXPECT_EQ(shownNames(), (QStringList { "Omar", "Ali" }));

    // Forgets the requests made so far. A groups request found at the end can then only have come
    // after this point, and not from opening the screen.
    fake.clearRequests();
    click(actionOf("s1", "deleteButton"));
    click("deleteConfirmButton");
    ASSERT_TRUE(drive([this] { return snackBarText() == QStringLiteral("تم حذف الطالب: Omar"); }));
    EXPECT_EQ(shownNames(), QStringList { "Ali" });
    ASSERT_TRUE(drive([this] {
        return !fake.requestsTo("HEAD", "/rest/v1/groups").isEmpty()
            || !fake.requestsTo("GET", "/rest/v1/groups").isEmpty();
    })) << "the centre's figures are counted again";
}

TEST_F(StudentsScreenTest, ReloadsWhenTheAddPageClosesAndOpensAStudentsDetails)
{
    addStudent("s1", "Omar");
    openRoster();

    click("addStudentButton");
    ASSERT_TRUE(drive([this] { return router->location() == "/students/add"; }));
    // The student is put into the backend while the add page is open, without using its form. It
    // can appear in the list only if closing that page reads the roster again.
    addStudent("s2", "Ali");
    router->pop();
    ASSERT_TRUE(drive([this] { return router->location() == "/students"; }));
    waitUntilIdle();
    EXPECT_EQ(shownNames(), (QStringList { "Omar", "Ali" }));
    // The opening read, the add form's read for its duplicate-name check, and the reload.
    EXPECT_EQ(rosterCalls.size(), 3);

    click(actionOf("s2", "viewButton"));
    ASSERT_TRUE(drive([this] { return router->location() == "/students/s2"; }));
    router->pop();
    ASSERT_TRUE(drive([this] { return router->location() == "/students"; }));
    EXPECT_EQ(rosterCalls.size(), 3) << "coming back from the details reads nothing";

    // A click on a student's name opens the student too.
    auto *studentRow = find<QWidget>("studentRow_s1");
    ASSERT_NE(studentRow, nullptr);
    click(studentRow->findChild<QWidget *>("nameLabel"));
    ASSERT_TRUE(drive([this] { return router->location() == "/students/s1"; }));
}

TEST_F(StudentsScreenTest, TheRowsIconButtonsAreNamedByTheirTooltips)
{
    addStudent("s1", "Omar");
    signInToCentre(QString::fromLatin1(centerId));
    for (const bool arabic : { true, false }) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        // The language is set before the roster is opened, so that its tooltips are made in it.
        // Leaving for the start page at the end of the round lets the next round open the roster
        // anew.
        AppStrings::setCurrentLocale(QLocale(arabic ? QLocale::Arabic : QLocale::English));
        open(QStringLiteral("/students"));
        waitUntilIdle();
        QStringList names;
        for (const char *action : { "invitationCodesButton", "viewButton", "editButton", "deleteButton" }) {
            QAbstractButton *button = actionOf("s1", action);
            ASSERT_NE(button, nullptr);
            names << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
            EXPECT_EQ(names.last(), button->toolTip());
        }
        const QStringList expected = arabic ? QStringList { "أكواد الدعوة", "عرض", "تعديل", "حذف" }
                                            : QStringList { "أكواد الدعوة", "View", "Edit", "Delete" };
        EXPECT_EQ(names, expected);
        router->go("/");
    }
    // The current locale is shared by the whole process, and the other tests expect Arabic texts,
    // so Arabic is put back.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

TEST_F(StudentsScreenTest, OfflinePagesAndSearchesTheStoredStudentsAndQueuesChanges)
{
    signInToCentre(centerId);
    QList<Student> stored;
    for (int i = 1; i <= 25; ++i) {
        Student s;
        s.id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
        s.name = QStringLiteral("طالب %1").arg(i);
        s.phone = QStringLiteral("0100000%1").arg(i, 4, 10, QLatin1Char('0'));
        s.createdAt = clock->now();
        stored.append(s);
    }
    // Signing in is done while the backend still answers. The 25 students then go straight into
    // the local database before the connection is cut, so the rows shown later must come from
    // there.
    studentsRepository()._saveToLocalDatabase(stored, true);
    setOnline(false);
    fake.goAway();

    open("/students");
    waitUntilIdle();
    EXPECT_EQ(shownNames().size(), 20);
    scrollToEnd(page());
    waitUntilIdle();
    EXPECT_EQ(shownNames().size(), 25);
    // The blank before the digit belongs to the search: "طالب 12" contains a 2 but not this text,
    // so it is not found.
    type("searchField", QStringLiteral("طالب 2"));
    settle(StudentsBloc::defaultSearchPauseMs);
    waitUntilIdle();
    EXPECT_EQ(shownNames().size(), 7); // 2, 20 to 25

    // The stored student was saved without any codes, so a warning takes the place of a dialog
    // that would have nothing to show.
    click(actionOf("s02", "invitationCodesButton"));
    ASSERT_TRUE(drive([this] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), QStringLiteral("لا توجد أكواد دعوة لهذا الطالب"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::warning);
    EXPECT_EQ(shown("invitationCodesDialog"), nullptr);

    click(actionOf("s02", "editButton"));
    type("editNameField", QStringLiteral("طالب معدل"));
    click("editSaveButton");
    ASSERT_TRUE(drive([this] { return snackBarText() == AppStrings::of().studentUpdated(); }));
    // The local row takes the new name at once, while isSynced stays false because the backend has
    // not yet received the change.
    EXPECT_EQ(database->students().selectOne(Students::id.equals("s02")).name, QStringLiteral("طالب معدل"));
    EXPECT_FALSE(database->students().selectOne(Students::id.equals("s02")).isSynced);

    // The search is still in force here; student 20 is one of its seven rows, so the delete button
    // can be reached.
    click(actionOf("s20", "deleteButton"));
    click("deleteConfirmButton");
    ASSERT_TRUE(drive([this] { return snackBarText() == QStringLiteral("تم حذف الطالب: طالب 20"); }));
    EXPECT_FALSE(database->students().selectOneOrNone(Students::id.equals("s20")));
    // Writes each waiting operation as type, table and record id. One comparison then covers
    // content and order, and also that nothing else was queued.
    QStringList queued;
    for (const SyncOperation &operation : sync->queue().operations())
        queued << textOf(operation.type) + u' ' + operation.tableName + u' ' + operation.recordId;
    EXPECT_EQ(queued,
        (QStringList { "SyncOperationType.update students s02", "SyncOperationType.delete students s20" }));
}
