/*
 * Opens the student details page through the router and checks what its labels, tabs and buttons
 * show against a fake backend and the local database. A typical test shapes the backend's rows,
 * opens the page, waits for its load and then reads widgets by object name. Changed student rows
 * reach an open page through a new load, started by refresh, by retry or by an edit form that
 * returns a result, while the billing card follows the centre context by itself. The later tests
 * fill the local copy first and then take the backend away, so the order of those steps matters.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>

#include "core/database/app_database.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_service.h"
#include "features/payments/data/payments_local_source.h"
#include "features/students/data/students_local_source.h"
#include "features/students/presentation/details/student_avatar.h"
#include "features/students/presentation/details/tinted_panel.h"
#include "features/students/presentation/invoice/smart_invoice_screen.h"
#include "features/students/presentation/statement/student_account_statement_screen.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/tinted_pill.h"
#include "features/sync/data/synced_tables.h"
#include "platform/console.h"
#include "student_details_fixture.h"
#include "support/pdf_read_back.h"
#include "support/shown_texts.h"

namespace {

using StudentDetailsScreenTest = StudentDetailsTest;

} // namespace

TEST_F(StudentDetailsScreenTest, ShowsTheStudentPushedFromTheRosterAndGoesBack)
{
    // The page is pushed here, so the roster stays beneath it and the back button has a place to
    // return to. The last two lines of this test rely on that.
    openDetails();
    EXPECT_EQ(router->location(), QStringLiteral("/students/s1"));
    EXPECT_EQ(text("studentDetailsTitle"), QStringLiteral("تفاصيل الطالب"));
    EXPECT_EQ(text("headerName"), QStringLiteral("منى"));
    EXPECT_EQ(text("headerStage"), QStringLiteral("الصف الأول الثانوي"));
    auto *status = find<TintedPill>("studentStatus");
    EXPECT_EQ(status->text(), QStringLiteral("● نشط"));
    EXPECT_EQ(status->color(), QColor(0x22, 0xC5, 0x5E));
    EXPECT_EQ(find<StudentAvatar>("studentAvatar")->initial(), QStringLiteral("م"));
    EXPECT_EQ(text("phoneRowValue"), QStringLiteral("01011112222"));
    EXPECT_EQ(text("addressRowValue"), QStringLiteral("شارع النيل"));
    EXPECT_FALSE(shown("emailRow")) << "no e-mail at all: no row";

    QStringList tabs;
    // The titles are collected in index order because the other tests select tabs by number: 0
    // information, 1 subjects, 2 attendance, 3 grades, 4 payments. Moving a tab breaks those calls
    // as well as this list.
    for (int i = 0; i < find<QTabWidget>("studentTabs")->count(); ++i)
        tabs.append(find<QTabWidget>("studentTabs")->tabText(i));
    EXPECT_EQ(tabs, (QStringList { "المعلومات", "المواد", "الحضور", "الدرجات", "المدفوعات" }));
    showTab(3);
    EXPECT_EQ(text("gradesPlaceholder"), QStringLiteral("الدرجات والتقييمات (قريبا)"));

    click("backButton");
    drive([this] { return router->location() == QStringLiteral("/students"); });
}

TEST_F(StudentDetailsScreenTest, OpenedByItsAddressItHasNoBackButton)
{
    // Going straight to the address puts no roster under the page, so there is nothing to go back
    // to and the button is left out, unlike after a push.
    signInToCentre(QString::fromLatin1(centerId));
    open(QStringLiteral("/students/s1"));
    waitUntilLoaded();
    EXPECT_EQ(text("headerName"), QStringLiteral("منى"));
    EXPECT_FALSE(shown("backButton"));
}

TEST_F(StudentDetailsScreenTest, AttendanceRateCountsPresentAndLateAndIsColouredByThreshold)
{
    // The rate is present plus late over all marks, to one decimal: present, late, excused and
    // absent give 2 of 4, so 50.0%. Excused marks count in the total but not as attended, which is
    // why late, absent and excused give 1 of 3, 33.3%. Both thresholds include their own value:
    // 75.0% is already green and 50.0% already amber, with red below that. No marks at all read as
    // 0.0% instead of dividing by zero.
    const struct
    {
        const char *name;
        QStringList marks;
        QString shown;
        QColor color;
    } cases[] = {
        { "present, late, excused, absent", { "present", "late", "excused", "absent" }, "50.0%",
            RosterStyle::amber },
        { "exactly 75", { "present", "present", "late", "absent" }, "75.0%", RosterStyle::green },
        { "exactly 50", { "present", "absent" }, "50.0%", RosterStyle::amber },
        { "a third", { "late", "absent", "excused" }, "33.3%", RosterStyle::red },
        { "two thirds, an exact half never arises but rounding still runs",
            { "present", "present", "absent" }, "66.7%", RosterStyle::amber },
        { "no records", {}, "0.0%", RosterStyle::red },
    };
    signInToCentre(QString::fromLatin1(centerId));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake backend keeps its rows from one case to the next, so the marks of the case
        // before must go first or they would enter this case's rate.
        fake.table("attendance").remove("student_id", "s1");
        // Each mark gets its own day, counting back from the 10th and padded to two digits: i = 0
        // gives 2026-01-10 and i = 3 gives 2026-01-07. The day would reach zero at the eleventh
        // mark.
        for (qsizetype i = 0; i < c.marks.size(); ++i)
            addMark(QStringLiteral("2026-01-%1").arg(10 - i, 2, 10, QLatin1Char('0')), c.marks.at(i));
        // Going to the roster in between makes the next address a real change of page, so the
        // details are opened and loaded anew for this case.
        open(QStringLiteral("/students"));
        open(QStringLiteral("/students/s1"));
        waitUntilLoaded();
        EXPECT_EQ(text("attendanceRateBoxValue"), c.shown);
        EXPECT_EQ(find<TintedPanel>("attendanceRateBox")->color(), c.color);
    }
}

TEST_F(StudentDetailsScreenTest, AttendanceTabListsMarksNewestFirst)
{
    // The older mark is added first, so the expected order can't come from the order of insertion.
    // This one also carries a note, which adds a third text between the date and the status; a
    // mark without a note shows two.
    addMark("2026-01-03", "late", "تأخر 10 دقائق");
    addMark("2026-01-10", "present");
    openDetails();
    showTab(2);
    EXPECT_EQ(textsIn("attendanceRow_0"), (QStringList { "2026-01-10", "حاضر" }));
    EXPECT_EQ(textsIn("attendanceRow_1"), (QStringList { "2026-01-03", "تأخر 10 دقائق", "متأخر" }));

    // With the rows removed behind the open page, the refresh has to bring back an empty list, and
    // the tab shows its empty text in place of the old rows.
    fake.table("attendance").remove("student_id", "s1");
    pressRefresh();
    waitUntilLoaded();
    EXPECT_EQ(find<QTabWidget>("studentTabs")->currentIndex(), 2) << "a reload keeps the tab";
    EXPECT_EQ(text("noAttendanceText"), QStringLiteral("لا توجد سجلات حضور"));
}

TEST_F(StudentDetailsScreenTest, TheStatusAndTheAttendanceMarksReadInTheLanguageShown)
{
    const struct
    {
        const char *language;
        const char *mark;
        const char *statusText;
        const char *markText;
    } cases[] = {
        { "ar", "present", "● نشط", "حاضر" },
        { "ar", "excused", "● نشط", "بعذر" },
        { "en", "late", "● Active", "Late" },
        { "en", "absent", "● Active", "Absent" },
    };
    // The language is set for the whole program, and the other tests compare Arabic texts.
    // Restoring it in a destructor works even when a failed assertion leaves the test early. It
    // has to be declared before the loop that changes the language.
    const struct ArabicAfterwards
    {
        ~ArabicAfterwards() { AppStrings::setCurrentLocale(QLocale(QLocale::Arabic)); }
    } restore;
    signInToCentre(QString::fromLatin1(centerId));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.mark);
        // The language is set before the page is pushed, so the page is built in it from the
        // start. This test doesn't cover a change of language while the page is open.
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        fake.table("attendance").remove("student_id", "s1");
        addMark("2026-01-10", QString::fromLatin1(c.mark));
        // Leaves the page of the previous case, so that pushDetails opens a new one in this case's
        // language with this case's mark.
        router->go(QStringLiteral("/"));
        pushDetails();
        // The expected texts hold Arabic letters and the bullet sign, so they are read as UTF-8.
        // Latin-1 is enough for the language codes and the marks' stored names, which are plain
        // ASCII.
        EXPECT_EQ(find<TintedPill>("studentStatus")->text(), QString::fromUtf8(c.statusText));
        showTab(2);
        EXPECT_EQ(textsIn("attendanceRow_0"), (QStringList { "2026-01-10", QString::fromUtf8(c.markText) }));
    }
}

TEST_F(StudentDetailsScreenTest, ContactRowsFollowWhatTheStudentHas)
{
    // An empty text and a missing value are different things for the e-mail: the student of the
    // first test has none and gets no row, while an empty text here keeps the row with an empty
    // value. The address row goes away when empty, and the phone row stays. An empty name gives
    // the avatar a question mark for its letter.
    changeStudent({ { "full_name", "" }, { "email", "" }, { "address", "" }, { "phone", "" } });
    openDetails();
    EXPECT_EQ(find<StudentAvatar>("studentAvatar")->initial(), QStringLiteral("?"));
    ASSERT_TRUE(shown("emailRow")) << "an empty e-mail text keeps its row";
    EXPECT_EQ(text("emailRowValue"), QString());
    EXPECT_FALSE(shown("addressRow"));
    EXPECT_TRUE(shown("phoneRow")) << "the phone row is always there";

    // The name is set again together with the photo, so the empty initial checked below comes from
    // the photo taking the letter's place and not from a missing name.
    changeStudent({ { "full_name", "منى" }, { "avatar_url", "https://photos.invalid/mona.png" } });
    pressRefresh();
    waitUntilLoaded();
    EXPECT_TRUE(find<StudentAvatar>("studentAvatar")->showsPhoto());
    EXPECT_EQ(find<StudentAvatar>("studentAvatar")->initial(), QString()) << "a photo, no letter";
}

TEST_F(StudentDetailsScreenTest, TappingThePhoneCopiesIt)
{
    openDetails();
    // Clearing first means that a number left on the clipboard by something else can't make the
    // check pass.
    QGuiApplication::clipboard()->clear();
    click(find<QWidget>("phoneRow"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("01011112222"));
    EXPECT_EQ(snackBarText(), QStringLiteral("تم نسخ رقم الهاتف"));
}

TEST_F(StudentDetailsScreenTest, BillingCardFollowsTheCentresBillingSystem)
{
    // Disabled and mixed billing share one card that points to the group's settings. The numbers
    // in the other lines come from the settings given beside them: grace_sessions 2 shows as a
    // grace of 2 sessions, and sessions_per_cycle 12 as every 12 sessions. A monthly centre has
    // two wordings, chosen by monthly_payment_mode. Buying sessions is offered under per_session
    // alone.
    const struct
    {
        const char *billing;
        QJsonObject more;
        QString title;
        QString line;
        bool buys;
    } cases[] = {
        { "disabled", {}, "نظام مختلط", "حسب إعدادات المجموعة", false },
        { "mixed", {}, "نظام مختلط", "حسب إعدادات المجموعة", false },
        { "per_session", { { "grace_sessions", 2 } }, "نظام الحصص", "رصيد الحصص: -- | مهلة: 2 حصص", true },
        { "monthly", { { "monthly_payment_mode", "calendar_month" } }, "نظام شهري", "كل شهر كامل (30 يوم)",
            false },
        { "monthly", { { "monthly_payment_mode", "session_count" }, { "sessions_per_cycle", 12 } },
            "نظام شهري", "كل 12 حصص", false },
    };
    openDetails();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.billing);
        // The open card follows the centre context without a new load.
        setBilling(QString::fromLatin1(c.billing), c.more);
        // The new settings arrive as an answer from the backend, so the answers are awaited first
        // and the event loop then gets a moment to redraw the card.
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        settle(20);
        EXPECT_EQ(text("billingTitle"), c.title);
        EXPECT_EQ(text("billingLine"), c.line);
        EXPECT_EQ(shown("buySessionsButton") != nullptr, c.buys);
    }
}

TEST_F(StudentDetailsScreenTest, BuyingSessionsOpensThePaymentFormForTheStudent)
{
    signInToCentre(QString::fromLatin1(centerId));
    setBilling("per_session");
    pushDetails();
    click("buySessionsButton");
    drive([this] { return router->location() == QStringLiteral("/payments/record"); });
    QWidget *form = router->currentPage();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("recordPaymentScreen"));
    // The form opens with the student chosen: the name shows on it.
    const auto showsStudent = [form] {
        // The form is searched by text instead of by object name, so the check holds wherever the
        // form writes the name, and also when the name is part of a longer text. It is polled
        // because the name may appear after the route has changed.
        for (const QLabel *label : form->findChildren<QLabel *>()) {
            if (label->text().contains(QStringLiteral("منى")))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(drive(showsStudent));
}

TEST_F(StudentDetailsScreenTest, TopBarOpensTheInvoiceAndTheStatementWithTheStudentsName)
{
    openDetails();
    click("smartInvoiceAction");
    drive([this] { return router->location() == QStringLiteral("/students/smart-invoice/s1"); });
    // The cast gives null when the route shows a page of another class, and the assertion then
    // ends the test before the pointer is used.
    auto *invoice = qobject_cast<SmartInvoiceScreen *>(router->currentPage());
    ASSERT_NE(invoice, nullptr);
    EXPECT_EQ(invoice->studentName(), QStringLiteral("منى"));
    // Popping brings back the same details page, whose top bar is needed for the second action.
    router->pop();
    drive([this] { return router->location() == QStringLiteral("/students/s1"); });

    click("accountStatementAction");
    drive([this] { return router->location() == QStringLiteral("/students/account-statement/s1"); });
    auto *statement = qobject_cast<StudentAccountStatementScreen *>(router->currentPage());
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->studentName(), QStringLiteral("منى"));
}

// One role and what its top bar offers. The invoice and the statement share one flag because they
// are offered together.
struct BarActionsCase
{
    // Also becomes the last part of the test's name, so it must be unique among the cases and hold
    // just letters, digits and underscores.
    const char *role;
    bool moneyOffered;
    bool editOffered;
};

// GoogleTest finds this by argument type, so it must stay in the same namespace as BarActionsCase.
// Without it a failure would print the case as raw bytes.
void PrintTo(const BarActionsCase &c, std::ostream *os)
{
    *os << c.role;
}

class StudentDetailsBarByRoleTest : public StudentDetailsTest,
                                    public testing::WithParamInterface<BarActionsCase>
{
};

// Reception and the teachers may not open a student's invoice or statement, and only the roles
// whose card gives it change a student: the page does not offer a button that ends in a refusal.
TEST_P(StudentDetailsBarByRoleTest, OffersEachActionOnlyToTheRolesThatMayUseIt)
{
    // The handler runs later, when the role is asked for, so it keeps its own copy of the text. It
    // is registered before the page opens, and the provider's role is asserted below so that a
    // wrong sign-in isn't mistaken for a wrong bar.
    const QString role = QString::fromLatin1(GetParam().role);
    fake.registerProcedure(
        QStringLiteral("get_my_role"), [role](const FakeCall &) { return FakeReply(role); });
    openDetails();
    ASSERT_EQ(centerProvider().role(), role);
    // Checked before the absences below: for a teacher, a bar that was not shown at all would
    // otherwise pass as a bar without these actions.
    ASSERT_NE(shown("exportProfileAction"), nullptr) << "the rest of the bar stays";
    EXPECT_EQ(shown("smartInvoiceAction") != nullptr, GetParam().moneyOffered);
    EXPECT_EQ(shown("accountStatementAction") != nullptr, GetParam().moneyOffered);
    EXPECT_EQ(shown("editStudentAction") != nullptr, GetParam().editOffered);
    // A button that shows is not enough: the route behind it must let the same role in, so the
    // statement is really opened.
    if (GetParam().moneyOffered) {
        click("accountStatementAction");
        EXPECT_TRUE(drive([this] { return router->location() == "/students/account-statement/s1"; }));
    }
}

// The cases cover the four combinations: edit alone for reception, neither for teacher and
// coordinator, money alone for the accountant, and both for center_staff and owner.
INSTANTIATE_TEST_SUITE_P(Roles, StudentDetailsBarByRoleTest,
    testing::Values(BarActionsCase { "reception", false, true }, BarActionsCase { "teacher", false, false },
        BarActionsCase { "coordinator", false, false }, BarActionsCase { "accountant", true, false },
        BarActionsCase { "center_staff", true, true }, BarActionsCase { "owner", true, true }),
    [](const testing::TestParamInfo<BarActionsCase> &info) { return std::string(info.param.role); });

TEST_F(StudentDetailsScreenTest, AnEditFormThatReturnsAResultReloadsTheStudent)
{
    openDetails();
    // Any tab other than the first will do: the reload at the end must return to tab 4, and a page
    // that fell back to its default would show tab 0.
    showTab(4);
    click("editStudentAction");
    drive([this] { return router->location() == QStringLiteral("/students/add"); });
    // The backend's name changes while the form is open, which makes a reload visible: the header
    // keeps the old name until the page loads again.
    changeStudent({ { "full_name", "منى أحمد" } });

    router->pop();
    drive([this] { return router->location() == QStringLiteral("/students/s1"); });
    // There is no event to wait for when nothing should happen, so a reload started by mistake
    // gets time to finish and change the header before the check.
    settle(200);
    EXPECT_FALSE(screen()->state().isLoading);
    EXPECT_FALSE(screen()->state().error.has_value()) << qPrintable(screen()->state().error.value_or(""));

    EXPECT_EQ(text("headerName"), QStringLiteral("منى")) << "closed without saving: no new load";

    click("editStudentAction");
    drive([this] { return router->location() == QStringLiteral("/students/add"); });
    router->pop(true);
    // The reload starts once the form's result has been handed back, after the route changed.
    ASSERT_TRUE(drive([this] {
        // The header may be absent while the page loads. The cast then gives null and the
        // condition is simply tried again.
        auto *name = qobject_cast<QLabel *>(shown(QStringLiteral("headerName")));
        return name && name->text() == QStringLiteral("منى أحمد");
    }));
    waitUntilLoaded();
    auto *tabs = find<QTabWidget>("studentTabs");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 4) << "a reload keeps the tab";
}

TEST_F(StudentDetailsScreenTest, ExportHandsTheProfileToTheShareService)
{
    // One present mark out of one gives the 100.0% looked for in the document, and the course
    // gives it the subject's name.
    addCourse("math", "رياضيات", 150, true);
    addMark("2026-01-10", "present");
    openDetails();
    click("exportProfileAction");
    ASSERT_EQ(share->shared().size(), 1);
    EXPECT_EQ(share->shared().first().fileName, QStringLiteral("profile_s1.pdf"));
    const PdfReadBack pdf(share->shared().first().bytes);
    EXPECT_TRUE(pdf.shows(QStringLiteral("100.0%")));
    EXPECT_TRUE(pdf.shows(QStringLiteral("رياضيات")));

    // From here the share service refuses. Its reason is appended to the failure message, and the
    // list of shared files stays at the one from the first export.
    share->failWith(QStringLiteral("تعذر حفظ الملف"));
    click("exportProfileAction");
    EXPECT_EQ(snackBarText(), QStringLiteral("فشل التصدير: تعذر حفظ الملف"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(share->shared().size(), 1);
}

TEST_F(StudentDetailsScreenTest, AFailedLoadShowsItsErrorAndRetryLoadsAgain)
{
    signInToCentre(QString::fromLatin1(centerId));
    // The last argument limits the failure to one request, so the retry further down gets a normal
    // answer from the same route.
    fake.failRoute("GET", "/rest/v1/student_enrollments", 500, QJsonObject { { "message", "boom" } }, 1);
    // Capturing starts before the page is pushed, because the log line is written during the load
    // that fails.
    ConsoleCapture console;
    pushDetails();
    ASSERT_TRUE(shown("studentDetailsErrorView"));
    EXPECT_TRUE(text("studentDetailsErrorText").startsWith(QStringLiteral("فشل تحميل بيانات الطالب: ")));
    // The server's own failure is told in the program's words; its raw text stays in the log.
    EXPECT_EQ(text("studentDetailsErrorText"),
        QStringLiteral("فشل تحميل بيانات الطالب: ") + AppStrings::of().serverError());
    EXPECT_FALSE(console.lines().filter(QStringLiteral("Error loading student details: ")).isEmpty());
    EXPECT_TRUE(shown("backButton")) << "the user is not stuck on the error";

    click("retryButton");
    waitUntilLoaded();
    EXPECT_EQ(text("headerName"), QStringLiteral("منى"));
}

TEST_F(StudentDetailsScreenTest, AStudentOfAnotherCentreIsNotFound)
{
    // The row does exist in the backend, under centre c2. The page must still report that there is
    // no such student, because the user is signed in to another centre.
    FakeStudentsRoster::addStudent(fake, "s9", QStringLiteral("غريب"), QStringLiteral("c2"));
    signInToCentre(QString::fromLatin1(centerId));
    open(QStringLiteral("/students/s9"));
    waitUntilLoaded();
    EXPECT_TRUE(text("studentDetailsErrorText").contains(QStringLiteral("الطالب غير موجود")));
    EXPECT_FALSE(shown("headerName"));
}

TEST_F(StudentDetailsScreenTest, ALoadOvertakenByALaterOneChangesNothing)
{
    signInToCentre(QString::fromLatin1(centerId));
    // Holds just the first request to this route. The second load, started by the refresh, passes
    // the gate and finishes while the first one is still waiting.
    const std::shared_ptr<FakeGate> firstLoad = fake.holdRoute("GET", "/rest/v1/student_enrollments", 1);
    open(QStringLiteral("/students"));
    Async::start(router->pushNamed("studentDetails", { { "id", "s1" } }));
    // The refresh may start only once the first load is at the gate. Otherwise the refresh's own
    // request could be the one held, and the two loads would change places.
    ASSERT_TRUE(drive([&] { return screen() && firstLoad->waiting() == 1; }));
    pressRefresh();
    waitUntilLoaded();
    ASSERT_EQ(text("headerName"), QStringLiteral("منى"));

    // The first load reads only now, after the second has shown its answer.
    changeStudent({ { "full_name", "اسم قديم" } });
    // The late load now finds a different name and a mark. If its answer were accepted, both the
    // header and the list of marks would differ from what the second load showed.
    addMark("2026-01-10", "absent");
    firstLoad->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    settle();
    EXPECT_FALSE(screen()->state().isLoading);
    EXPECT_EQ(text("headerName"), QStringLiteral("منى"));
    EXPECT_EQ(screen()->state().student->name, QStringLiteral("منى"));
    EXPECT_TRUE(screen()->state().attendanceRecords.isEmpty());
}

TEST_F(StudentDetailsScreenTest, PaymentsTabShowsEachPaymentWithItsStatus)
{
    addPayment(150, "2026-01-05T09:30:00Z");
    openDetails();
    showTab(4);
    // The texts are compared in the order drawn: month, due date, amount, paid amount and status.
    EXPECT_EQ(textsIn("paymentRow_0"),
        (QStringList { "يناير", "استحقاق: 2026-01-05", "150 ج", "مدفوع: 150 ج", "مدفوع" }));
}

TEST_F(StudentDetailsScreenTest, OfflineShowsTheStoredStudentAndPayments)
{
    signInToCentre(QString::fromLatin1(centerId));
    // The course and the mark go to the backend alone and are never stored here. That is why the
    // offline page below shows a rate of 0.0% and no subjects.
    addCourse("math", "رياضيات", 150, true);
    addMark("2026-01-10", "present");
    Student stored;
    stored.id = QStringLiteral("s1");
    stored.name = QStringLiteral("منى");
    stored.phone = QStringLiteral("01011112222");
    stored.stage = QStringLiteral("الصف الأول الثانوي");
    stored.createdAt = clock->now();
    StudentsLocalSource().saveStudents({ stored });
    const auto payment
        = [](const char *id, double amount, double paid, PaymentStatus status, std::optional<QDateTime> due) {
              Payment made;
              made.id = QString::fromLatin1(id);
              made.studentId = QStringLiteral("s1");
              made.amount = amount;
              made.paidAmount = paid;
              made.status = status;
              made.month = QStringLiteral("فبراير");
              made.dueDate = due;
              return made;
          };
    // Belongs to s2. The four payments of s1 fill rows 0 to 3, so a read that forgot the student
    // would show a fifth row.
    Payment other = payment("p9", 999, 0, PaymentStatus::paid, std::nullopt);
    other.studentId = QStringLiteral("s2");
    // The half amounts show the rounding: 200.5 reads as 201 and 120.5 as 121, where rounding to
    // the even number would give 200 and 120. A paid amount of zero draws no paid line. The second
    // due date is half past midnight local time, which would become 31 January if it were turned
    // into UTC in a zone ahead of it by an hour or more. A missing due date shows as a dash.
    PaymentsLocalSource().savePayments({ payment("p1", 200.5, 0, PaymentStatus::pending, std::nullopt),
        payment("p2", 300, 120.5, PaymentStatus::partial, QDateTime(QDate(2026, 2, 1), QTime(0, 30))),
        payment("p3", 100, 100, PaymentStatus::paid, QDateTime(QDate(2026, 1, 1), QTime(12, 0))),
        payment("p4", 250, 0, PaymentStatus::overdue, QDateTime(QDate(2025, 12, 1), QTime(12, 0))), other });
    settle(1000);
    setOnline(false);
    fake.goAway();
    ASSERT_FALSE(NetworkMonitor::instance().isOnline());

    pushDetails();
    EXPECT_EQ(text("headerName"), QStringLiteral("منى"));
    EXPECT_EQ(text("attendanceRateBoxValue"), QStringLiteral("0.0%"));
    showTab(1);
    EXPECT_EQ(text("subjectsHeading"), QStringLiteral("المواد المسجلة (0)"));
    showTab(2);
    EXPECT_TRUE(shown("noAttendanceText"));
    showTab(4);
    const struct
    {
        const char *row;
        QStringList texts;
    } rows[] = {
        { "paymentRow_0", { "فبراير", "استحقاق: -", "201 ج", "منتظر" } },
        { "paymentRow_1", { "فبراير", "استحقاق: 2026-02-01", "300 ج", "مدفوع: 121 ج", "جزئي" } },
        { "paymentRow_2", { "فبراير", "استحقاق: 2026-01-01", "100 ج", "مدفوع: 100 ج", "مدفوع" } },
        { "paymentRow_3", { "فبراير", "استحقاق: 2025-12-01", "250 ج", "متأخر" } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(textsIn(QString::fromLatin1(row.row)), row.texts);
    }
    EXPECT_FALSE(shown("paymentRow_4")) << "another student's payment";
}

// After one online sync the backend cannot be reached, whether the machine knows it is offline or
// still sees its network: the page opens from what the sync kept here, and says nothing raw.
TEST_F(StudentDetailsScreenTest, AfterOneSyncThePageOpensFromTheLocalCopyWhenTheBackendIsUnreachable)
{
    // What the marks' pull embeds.
    for (const char *name : { "lessons", "subjects" })
        fake.table(QString::fromLatin1(name));
    fake.addForeignKey("attendance", "lesson_id", "lessons");
    fake.addForeignKey("attendance", "group_id", "groups");
    fake.addForeignKey("lessons", "subject_id", "subjects");
    fake.addForeignKey("groups", "course_id", "courses");
    signInToCentre(QString::fromLatin1(centerId));
    addMark("2026-01-10", "present");
    addMark("2026-01-12", "absent");
    addPayment(150, "2026-01-05T09:30:00Z");
    // The tables and the pull stage are put in place before syncAll runs. The counts that follow
    // make sure the local copy is filled, so a later failure points to the page and not to the
    // sync.
    SyncedTables::registerAll(sync->tables());
    sync->addStage(std::make_shared<SyncPull>());
    await(sync->syncAll());
    ASSERT_EQ(database->students().count(Students::id.equals("s1")), 1) << "the sync kept the student";
    ASSERT_EQ(database->attendance().count(), 2) << "the sync kept the marks";
    ASSERT_EQ(database->payments().count(), 1) << "the sync kept the payment";

    const struct
    {
        const char *name;
        bool machineSeesItsNetwork;
    } ways[] = { { "the network is up but the backend does not answer", true },
        { "the machine is offline", false } };
    // The backend is gone for both cases. What differs is whether the machine believes it has a
    // network, so the page must fall back to the local copy either after a failed request or
    // knowing it is offline.
    fake.goAway();
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        setOnline(way.machineSeesItsNetwork);
        if (way.machineSeesItsNetwork)
            ASSERT_TRUE(NetworkMonitor::instance().isOnline());
        pushDetails();

        EXPECT_FALSE(shown("studentDetailsErrorView")) << text("studentDetailsErrorText").toStdString();
        EXPECT_EQ(text("headerName"), QStringLiteral("منى"));
        showTab(2);
        // The later mark, of the 12th, is the absent one and comes first. One present out of two
        // gives the 50.0% below.
        ASSERT_EQ(screen()->state().attendanceRecords.size(), 2);
        EXPECT_EQ(screen()->state().attendanceRecords.first().status, AttendanceStatus::absent)
            << "newest first";
        EXPECT_EQ(text("attendanceRateBoxValue"), QStringLiteral("50.0%"));
        showTab(4);
        EXPECT_EQ(textsIn("paymentRow_0"),
            (QStringList { "يناير", "استحقاق: 2026-01-05", "150 ج", "مدفوع: 150 ج", "مدفوع" }));
        EXPECT_FALSE(shown("paymentRow_1")) << "the payment once";
        // Falling back must stay quiet: neither the window nor a snack bar may show an error in
        // its raw technical form.
        EXPECT_EQ(rawTextsShown(&window), QStringList());
        for (const QString &message : snackBarsShown())
            EXPECT_FALSE(UserFacingError::isRaw(message)) << message.toStdString();
        // Closes this page, so the second case builds its own instead of finding the first one's
        // content.
        router->pop();
        settle();
    }
}
