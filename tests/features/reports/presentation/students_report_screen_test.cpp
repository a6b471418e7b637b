/*
 * Drives the students report screen against a fake backend and checks what it reads, lists, counts
 * and exports. A test enrols its students, opens the report, acts through the widgets, and then
 * waits for the names, the count or the error card, since loads finish asynchronously. Counting
 * the enrolment reads shows which actions load and which only redraw. The export tests put a
 * recording share service in place of the real one, and the initials test calls the card's helper
 * directly without a screen.
 */
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/theme/theme_manager.h"
#include "platform/async.h"
#include "students_report_fixture.h"
#include "support/await.h"
#include "support/pdf_read_back.h"
#include "support/recording_share_service.h"

namespace {

using StudentsReportScreenFlow = StudentsReportScreenTest;

} // namespace

TEST_F(StudentsReportScreenFlow, OpeningLoadsOnceAndDrawingAgainLoadsNothing)
{
    enrolStudent("s1", "Mona Adel", "01011111111");
    enrolStudent("s2", "Ali Hassan", "01022222222", "suspended");
    openReport();

    EXPECT_EQ(enrolmentReads().size(), 1);
    // Mona is enrolled first, yet Ali is expected first: the list does not follow the order of
    // enrolment.
    EXPECT_EQ(shownNames(), (QStringList { "Ali Hassan", "Mona Adel" }));
    EXPECT_EQ(labelIn("studentsReportPage", "studentsListHeading"), "قائمة الطلاب (2)");
    EXPECT_EQ(tile("totalStudentsTile"), "2");
    EXPECT_EQ(tile("activeStudentsTile"), "1");
    // A suspended student is in the total but is neither active nor inactive, so the tiles read 2,
    // 1 and 0.
    EXPECT_EQ(tile("inactiveStudentsTile"), "0");

    // Theme, language and size all force a redraw; the settling time lets a stray load show up in
    // the read count.
    ThemeManager::instance().setThemeMode(ThemeMode::dark);
    ThemeManager::instance().setLanguage("en");
    resize(900, 700);
    settle(500);
    // ThemeManager is a shared instance, so light and Arabic are put back here. That is one more
    // redraw which must not read.
    ThemeManager::instance().apply(ThemeMode::light, "ar");
    settle(100);
    EXPECT_EQ(enrolmentReads().size(), 1);
}

// Every key starts a load at once; the answers of "A" and "Al" are held back and arrive after
// that of "Ali", and change nothing.
TEST_F(StudentsReportScreenFlow, TypingQuicklyEndsWithTheNewestSearchEvenWhenAnEarlierAnswerComesLast)
{
    // "Alaa Samir" contains "Al" but not "Ali", so a late answer that was wrongly applied would
    // show up as an extra name.
    enrolStudent("s1", "Alaa Samir", "01011111111");
    enrolStudent("s2", "Ali Hassan", "01022222222");
    enrolStudent("s3", "Khaled Ali", "01033333333");
    enrolStudent("s4", "Salma", "01044444444");
    openReport();
    // Only the list's own reads match, and the limit of 2 is used up by "A" and "Al", so the read
    // for "Ali" is answered without delay.
    fake.stallWhere(
        [](const FakeRequest &request) {
            return request.path == "/rest/v1/student_enrollments"
                && request.param("select").startsWith("student_user_id");
        },
        2500, 2);

    type("searchField", "Al");
    // Appended to the text already in the field, so the screen sees three searches in turn: "A",
    // "Al" and "Ali".
    QTest::keyClicks(find<QLineEdit>("searchField"), "i");
    waitForNames({ "Ali Hassan", "Khaled Ali" });

    // One read for opening and one for each of the three keys.
    EXPECT_EQ(enrolmentReads().size(), 4);
    // The held reads must still be running here, or the check after finishRunningRequests would
    // not cover a late answer.
    EXPECT_TRUE(SupabaseClientManager::sharedClient()->hasRunningRequests());
    EXPECT_EQ(shownNames(), (QStringList { "Ali Hassan", "Khaled Ali" }));
    finishRunningRequests();
    settle(100);
    EXPECT_FALSE(SupabaseClientManager::sharedClient()->hasRunningRequests());
    EXPECT_EQ(shownNames(), (QStringList { "Ali Hassan", "Khaled Ali" }));
    EXPECT_EQ(state().searchText, "Ali");

    type("searchField", "");
    waitForCount(4);
    EXPECT_EQ(shownNames().size(), 4);
}

TEST_F(StudentsReportScreenFlow, ChoosingAllAfterAFilterLoadsWithoutIt)
{
    enrolStudent("s1", "Mona Adel", "01011111111", "accepted", "الصف الأول الثانوي");
    enrolStudent("s2", "Ali Hassan", "01022222222", "rejected", "الصف الثالث الإعدادي");
    openReport();

    // The arrow keys pass over "نشط" on the way, each entry a read of its own; those reads reach the
    // backend in no fixed order, so the one asked for is looked for among them, not taken as the last.
    const auto statusesReadSince = [this](qsizetype before) {
        QStringList statuses;
        // mid(before) drops the reads made before the count was taken. A read without a status
        // parameter is noted as "none", so that the unfiltered load can be looked for as well.
        for (const FakeRequest &read : enrolmentReads().mid(before))
            statuses.append(read.hasParam("status") ? read.param("status") : QStringLiteral("none"));
        return statuses;
    };
    // Counted before choosing; a count taken afterwards would skip the very read that is looked
    // for.
    qsizetype before = enrolmentReads().size();
    choose("reportStatusFilter", "غير نشط");
    waitForNames({ "Ali Hassan" });
    EXPECT_TRUE(statusesReadSince(before).contains("eq.rejected"))
        << qPrintable(statusesReadSince(before).join(", "));
    EXPECT_EQ(shownNames(), QStringList { "Ali Hassan" });
    EXPECT_EQ(labelIn("reportStudentsList", "studentStatusBadge"), "غير نشط");
    before = enrolmentReads().size();
    choose("reportStatusFilter", "الكل");
    waitForCount(2);
    EXPECT_TRUE(statusesReadSince(before).contains("none"))
        << qPrintable(statusesReadSince(before).join(", "));
    EXPECT_EQ(shownNames().size(), 2);

    // The filter offers a short label, while the state holds the full name of the stage, the same
    // text the enrolment carries.
    choose("reportGradeFilter", "1ث");
    waitForNames({ "Mona Adel" });
    EXPECT_EQ(state().selectedGrade, "الصف الأول الثانوي");
    EXPECT_EQ(shownNames(), QStringList { "Mona Adel" });
    choose("reportGradeFilter", "الكل");
    waitForCount(2);
    // Choosing "all" empties the optional instead of storing the label as a grade.
    EXPECT_EQ(state().selectedGrade, std::nullopt);
    EXPECT_EQ(shownNames().size(), 2);
}

TEST_F(StudentsReportScreenFlow, AnOverdueStudentCountsInTheTotalOnlyAndNoGradeReadsNotSpecified)
{
    enrolStudent("s1", "Mona Adel", "01011111111", "overdue", QJsonValue::Null);
    openReport();

    EXPECT_EQ(tile("totalStudentsTile"), "1");
    EXPECT_EQ(tile("activeStudentsTile"), "0");
    EXPECT_EQ(tile("inactiveStudentsTile"), "0");
    EXPECT_EQ(labelIn("reportStudentsList", "studentStatusBadge"), "متأخر");
    EXPECT_EQ(labelIn("reportStudentsList", "studentGrade"), "غير محدد");
    EXPECT_EQ(labelIn("reportStudentsList", "studentInitials"), "MA");
}

TEST(StudentsReportInitials, FirstLettersOfTheFirstAndLastWords)
{
    const struct
    {
        const char *name;
        QString initials;
    } cases[] = {
        { "  Ali   Hassan  Omar ", "AO" },
        { "Ali", "A" },
        { "أحمد محمد", "أم" },
        { "   ", "؟" },
        { "", "؟" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StudentsReportStudentCard::_getInitials(QString::fromUtf8(c.name)), c.initials);
    }
    // This character lies beyond the Basic Multilingual Plane, so QString stores it as two QChars.
    // Taking one QChar per word would cut it in half; the expected result holds both halves,
    // twice.
    const QString beyondBmp = QString::fromUcs4(U"\U0001D49C");
    EXPECT_EQ(StudentsReportStudentCard::_getInitials(beyondBmp + "bc " + beyondBmp), beyondBmp + beyondBmp);
}

// The statistics of the earlier list stay above the error card, which stands in the list's place.
TEST_F(StudentsReportScreenFlow, AFailureAfterASuccessKeepsTheListUnderTheErrorCard)
{
    enrolStudent("s1", "Mona Adel", "01011111111");
    enrolStudent("s2", "Ali Hassan", "01022222222");
    openReport();
    fake.failRoute("GET", "/rest/v1/student_enrollments", 500,
        QJsonObject { { "code", "XX000" }, { "message", "enrolments are down" } });

    // Changing the filter is what starts the failing read; the rule is set after opening so that a
    // good list is already there.
    choose("reportStatusFilter", "نشط");
    waitForErrorCard();

    ASSERT_NE(shown("reportErrorCard"), nullptr);
    // The card shows the app's own localised text for a server error, not the message in the
    // response body.
    EXPECT_TRUE(labelIn("reportErrorCard", "reportErrorText").contains(AppStrings::of().serverError()));
    EXPECT_FALSE(labelIn("reportErrorCard", "reportErrorText").contains("enrolments are down"))
        << "the server's own words";
    EXPECT_EQ(shown("reportStudentsList"), nullptr);
    EXPECT_EQ(tile("totalStudentsTile"), "2");
    EXPECT_EQ(state().students.size(), 2);

    // The rule has to go before the retry, which would otherwise fail in the same way.
    fake.clearRouteRules();
    click("reportRetryButton");
    // The status filter is still set during the retry; both names return because both students
    // have the default status, which counts as active.
    waitForNames({ "Ali Hassan", "Mona Adel" });
    EXPECT_EQ(shown("reportErrorCard"), nullptr);
    EXPECT_EQ(shownNames(), (QStringList { "Ali Hassan", "Mona Adel" }));
}

// Puts a recording share service in place for the length of each test, so an export can be
// inspected or made to fail. The member is initialised before the constructor body runs, so
// setInstance receives a live object, and the destructor body takes it out before the member is
// released.
class StudentsReportExport : public StudentsReportScreenTest
{
protected:
    StudentsReportExport() { ShareService::setInstance(sharing); }
    ~StudentsReportExport() override { ShareService::setInstance(nullptr); }

    std::shared_ptr<RecordingShareService> sharing = std::make_shared<RecordingShareService>();
};

TEST_F(StudentsReportExport, AnEmptyListIsNotExported)
{
    openReport();
    ASSERT_NE(shown("reportEmptyState"), nullptr);

    click("exportPdfButton");

    EXPECT_EQ(snackBarText(), "لا توجد بيانات للتصدير");
    EXPECT_TRUE(sharing->shared().isEmpty());
}

TEST_F(StudentsReportExport, TheListedStudentsAreSharedAsTheStudentsListPdf)
{
    enrolStudent("s1", "Mona Adel", "01011111111");
    enrolStudent("s2", "Ali Hassan", "01022222222", "suspended");
    enrolStudent("s3", "Omar Said", "01033333333");
    openReport();
    // Filtering first shows that the export follows the listed students: suspended Ali must be
    // missing from the PDF.
    choose("reportStatusFilter", "نشط");
    waitForNames({ "Mona Adel", "Omar Said" });
    ASSERT_EQ(shownNames(), (QStringList { "Mona Adel", "Omar Said" }));

    click("exportPdfButton");

    ASSERT_EQ(sharing->shared().size(), 1);
    const RecordingShareService::Shared &file = sharing->shared().first();
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern("students_report_\\d+\\.pdf"))
                    .match(file.fileName)
                    .hasMatch())
        << file.fileName.toStdString();
    // The name carries the test clock's time in milliseconds, so it can be compared exactly and
    // not just by pattern.
    EXPECT_EQ(file.fileName, QStringLiteral("students_report_%1.pdf").arg(clock->now().toMSecsSinceEpoch()));
    const PdfReadBack pdf(file.bytes);
    ASSERT_TRUE(pdf.isValid());
    // Phone numbers identify the rows: once for each listed student, and not at all for the one
    // filtered out.
    EXPECT_EQ(pdf.timesShown("01011111111"), 1);
    EXPECT_EQ(pdf.timesShown("01033333333"), 1);
    EXPECT_EQ(pdf.timesShown("01022222222"), 0);
    EXPECT_EQ(snackBarText(), "تم حفظ التقرير في: " + RecordingShareService::deliveredFolder + file.fileName)
        << "the user is told where the report went";
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);

    // From here sharing fails, and the reason given must reach the user behind the export's own
    // prefix.
    sharing->failWith(QStringLiteral("disk full"));
    click("exportPdfButton");
    EXPECT_EQ(snackBarText(), "فشل التصدير: disk full");
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
}

// Opened before the centre context has resolved: nothing is read, the empty state stands under
// the filters, and the first load runs once the centre is known, once.
TEST_F(StudentsReportScreenFlow, WaitsForItsCentreAndThenLoadsOnce)
{
    enrolStudent("s1", "Mona Adel", "01011111111");
    // This provider has not been initialised, so the screen is built on it directly instead of
    // through openReport.
    CenterProvider center;
    StudentsReportScreen report(center);
    report.resize(1200, 800);
    report.show();
    settle(100);
    // Typing normally starts a load at once; without a centre it must not reach the backend.
    type("searchField", "Mo");
    settle(100);
    EXPECT_TRUE(enrolmentReads().isEmpty());
    EXPECT_NE(shown("reportEmptyState"), nullptr);
    EXPECT_NE(shown("reportFiltersCard"), nullptr);

    const QString email = QStringLiteral("owner@c1.test");
    const QString userId = addCentreAdmin(email, "c1");
    fake.setUserMetadata(userId, QJsonObject { { "center_id", "c1" } });
    await(SupabaseClientManager::auth().signInWithPassword(email, kPassword));
    // The user, its centre and the session are in place first, because this call is what makes the
    // centre known to the waiting screen.
    Async::start(center.initialize());
    drive([&] { return !report.bloc().state().students.isEmpty(); });
    settle(200);
    // Refreshing to the same centre must not load again, so the read count below stays at one.
    Async::start(center.refresh());
    settle(500);

    EXPECT_EQ(enrolmentReads().size(), 1);
    EXPECT_EQ(report.bloc().state().students.size(), 1);
}
