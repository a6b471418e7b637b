/*
 * Checks the account statement screen from opening to export: the request it sends, its totals and
 * lists, the fade, its errors and the PDF it hands over. Each test shapes the backend's answer
 * through `statement` or makes the route fail, then opens the screen and reads its labels. Exports
 * are caught by the recording share service, and the PDF bytes are read back to check their text.
 * The buttons' enabled state is followed as well, since a statement that could not be read must
 * not be exported.
 */
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "statement_screen_fixture.h"
#include "support/pdf_read_back.h"

namespace {

using StudentAccountStatementScreenTest = StatementScreenTest;

} // namespace

TEST_F(StudentAccountStatementScreenTest, OpensPushedWithTheNameAndAsksForTheStudentsStatement)
{
    openStatement();
    EXPECT_EQ(router->location(), QStringLiteral("/students/account-statement/s1"));
    EXPECT_EQ(text("statementTitle"), QStringLiteral("كشف الحساب"));
    EXPECT_EQ(text("statementStudentName"), QStringLiteral("منى"));
    // Exactly one request is expected, so opening the screen must not load the statement twice.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), (QJsonObject { { "p_student_id", "s1" }, { "p_center_id", "c1" } }));
    EXPECT_TRUE(canExport());

    click("backButton");
    drive([this] { return router->location() == QStringLiteral("/students"); });
}

TEST_F(StudentAccountStatementScreenTest, WithoutANameItNamesTheStudent)
{
    signInToCentre(QStringLiteral("c1"));
    open(QStringLiteral("/students/account-statement/s1"));
    waitUntilLoaded();
    EXPECT_EQ(text("statementStudentName"), QStringLiteral("الطالب"));
    EXPECT_FALSE(shown("backButton"));
    // The general name has to reach the PDF too, not only the screen, so the exported bytes are
    // read back.
    click("exportPdfButton");
    ASSERT_EQ(share->shared().size(), 1);
    EXPECT_TRUE(PdfReadBack(share->shared().first().bytes).shows(QStringLiteral("الطالب")));
}

TEST_F(StudentAccountStatementScreenTest, TotalsShowTwoDecimalsAndWhatIsDueInOrange)
{
    // The totals are rounded to two decimals: 1200.005 becomes 1200.01 and 12.5 becomes 12.50.
    // Only an amount above zero turns the due card orange, and an answer without totals shows 0.00
    // in grey.
    const struct
    {
        const char *name;
        QJsonObject statement;
        QString paid;
        QString due;
        QString dueTone;
    } cases[] = {
        { "something due", { { "total_paid", 900 }, { "total_due", 12.5 } }, "900.00 ج", "12.50 ج",
            "orange" },
        { "nothing due", { { "total_paid", 1200.005 }, { "total_due", 0 } }, "1200.01 ج", "0.00 ج", "grey" },
        { "no totals at all", { { "enrollments", QJsonArray {} } }, "0.00 ج", "0.00 ج", "grey" },
    };
    signInToCentre(QStringLiteral("c1"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        statement = c.statement;
        // Going back to the roster in between makes the next open a new visit, so the statement of
        // this case is read in place of the one already shown.
        open(QStringLiteral("/students"));
        open(QStringLiteral("/students/account-statement/s1"));
        waitUntilLoaded();
        EXPECT_EQ(text("totalPaidCardValue"), c.paid);
        EXPECT_EQ(text("totalDueCardValue"), c.due);
        EXPECT_EQ(find<QWidget>("totalDueCard")->property("tone").toString(), c.dueTone);
    }
}

TEST_F(StudentAccountStatementScreenTest, ListsEnrolmentsByGroupElseCourseName)
{
    // The name is the group's, then the course's if the group name is empty, then a general text
    // if there is no group at all. The monthly fee is rounded to a whole number, so 350.5 shows as
    // 351, and a missing fee shows as 0.
    statement.insert("enrollments",
        QJsonArray { QJsonObject { { "groups",
                                       QJsonObject { { "group_name", "مجموعة السبت" },
                                           { "courses", QJsonObject { { "name", "رياضيات" } } } } },
                         { "calculated_fee", 350.5 } },
            QJsonObject { { "groups",
                              QJsonObject { { "group_name", "" },
                                  { "courses", QJsonObject { { "name", "فيزياء" } } } } },
                { "calculated_fee", 200 } },
            QJsonObject { { "groups", QJsonValue::Null } } });
    openStatement();
    EXPECT_EQ(textsIn("enrolment_0"), (QStringList { "مجموعة السبت", "351 ج / شهر", "نشط" }));
    EXPECT_EQ(textsIn("enrolment_1"), (QStringList { "فيزياء", "200 ج / شهر", "نشط" }));
    EXPECT_EQ(textsIn("enrolment_2"), (QStringList { "مادة غير معروفة", "0 ج / شهر", "نشط" }));
    EXPECT_EQ(text("noPaymentsText"), QStringLiteral("لا توجد مدفوعات"));
}

TEST_F(StudentAccountStatementScreenTest, HistoryListsEachPaymentOnItsLocalDate)
{
    // 23:30 UTC on 5 March is 01:30 on 6 March in Cairo, so the first row moves to the next day.
    // The second time is already given at +02:00 and stays on 1 February. Its missing paid_amount
    // shows as 0.00.
    statement.insert("payments",
        QJsonArray { QJsonObject { { "amount", 500 }, { "paid_amount", 250.5 },
                         { "created_at", "2025-03-05T23:30:00Z" } },
            QJsonObject { { "amount", 300 }, { "created_at", "2025-02-01T10:00:00+02:00" } } });
    openStatement();
    EXPECT_EQ(
        textsIn("historyRow_0"), (QStringList { "2025-03-06", "المبلغ: 500.00 ج", "المدفوع: 250.50 ج" }));
    EXPECT_EQ(textsIn("historyRow_1"), (QStringList { "2025-02-01", "المبلغ: 300.00 ج", "المدفوع: 0.00 ج" }));
    EXPECT_EQ(text("noEnrolmentsText"), QStringLiteral("لا توجد مواد مسجلة"));
}

TEST_F(StudentAccountStatementScreenTest, ContentFadesInOnceOverEightHundredMilliseconds)
{
    openStatement();
    // Opening waits only about 50 ms after the load, a small part of the fade, so the content must
    // still be faint. Once the fade has run out, the opacity has to be exactly 1.
    EXPECT_LT(screen()->contentOpacity(), 0.5);
    finishFade();
    EXPECT_DOUBLE_EQ(screen()->contentOpacity(), 1.0);
}

TEST_F(StudentAccountStatementScreenTest, AFailedReadShowsTheErrorAndRetryRecovers)
{
    signInToCentre(QStringLiteral("c1"));
    // The failure is used up by the first read, so the retry below reaches the working procedure
    // and gets the default statement.
    fake.failRoute(
        "POST", "/rest/v1/rpc/get_student_account_statement", 500, QJsonObject { { "message", "boom" } }, 1);
    open(QStringLiteral("/students/account-statement/s1"));
    waitUntilLoaded();
    EXPECT_EQ(text("statementErrorTitle"), QStringLiteral("حدث خطأ"));
    EXPECT_TRUE(text("statementErrorText").contains(AppStrings::of().serverError()))
        << qPrintable(text("statementErrorText"));
    EXPECT_FALSE(canExport()) << "nothing was read: nothing to export";

    click("retryButton");
    waitUntilLoaded();
    EXPECT_FALSE(shown("statementErrorView"));
    EXPECT_EQ(text("totalDueCardValue"), QStringLiteral("12.50 ج"));
    EXPECT_TRUE(canExport());
}

TEST_F(StudentAccountStatementScreenTest, ExportAndShareHandTheStatementPdfOver)
{
    statement.insert("payments",
        QJsonArray { QJsonObject {
            { "amount", 150 }, { "paid_amount", 99.5 }, { "created_at", "2025-03-05T23:30:00Z" } } });
    openStatement();
    // Both buttons hand the file to the same service, so two entries are recorded and each has to
    // hold the same statement.
    click("exportPdfButton");
    click("shareButton");
    ASSERT_EQ(share->shared().size(), 2);
    for (const RecordingShareService::Shared &shared : share->shared()) {
        EXPECT_EQ(shared.fileName, QStringLiteral("statement_s1.pdf"));
        const PdfReadBack pdf(shared.bytes);
        // The checks below make sense only for a PDF that could be opened, so the test stops here
        // if it could not.
        ASSERT_TRUE(pdf.isValid());
        EXPECT_EQ(pdf.pageCount(), 1);
        // The PDF writes at least one decimal where the screen writes two: 12.5 and 900.0 against
        // 12.50 and 900.00. The date is the local one in Cairo, as in the history list.
        EXPECT_TRUE(pdf.shows(QStringLiteral("12.5 ج")));
        EXPECT_TRUE(pdf.shows(QStringLiteral("900.0 ج")));
        EXPECT_TRUE(pdf.shows(QStringLiteral("منى")));
        EXPECT_TRUE(pdf.shows(QStringLiteral("2025-03-06")));
    }

    // From here the service reports an error, and its text has to appear after the export's own
    // prefix.
    share->failWith(QStringLiteral("تعذر فتح الملف"));
    click("shareButton");
    EXPECT_EQ(snackBarText(), QStringLiteral("فشل التصدير: تعذر فتح الملف"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
}

TEST_F(StudentAccountStatementScreenTest, AStatementWithAnUnreadableDateFailsItsExport)
{
    // The screen still opens with this payment. The export fails while the PDF is being made, so
    // nothing reaches the share service.
    statement.insert(
        "payments", QJsonArray { QJsonObject { { "amount", 150 }, { "created_at", "yesterday" } } });
    openStatement();
    click("exportPdfButton");
    EXPECT_TRUE(share->shared().isEmpty());
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("فشل التصدير: "))) << qPrintable(snackBarText());
}

TEST_F(StudentAccountStatementScreenTest, OfflineItIsNotShownAsASettledAccount)
{
    signInToCentre(QStringLiteral("c1"));
    // Reads started by the sign-in have to finish first, because a late answer would put the
    // program back online.
    settle(1000);
    setOnline(false);
    // The backend is made unreachable too, so no answer can arrive while the program counts as
    // offline.
    fake.goAway();
    ASSERT_FALSE(NetworkMonitor::instance().isOnline());
    open(QStringLiteral("/students/account-statement/s1"));
    waitUntilLoaded();
    EXPECT_EQ(text("statementErrorText"), StudentAccountStatementScreen::offlineMessage);
    EXPECT_EQ(text("statementErrorTitle"), QStringLiteral("حدث خطأ"));
    EXPECT_FALSE(shown("totalDueCard"));
    EXPECT_FALSE(canExport());
    // The click lands on a disabled button and must leave the recorder empty.
    click("exportPdfButton");
    EXPECT_TRUE(share->shared().isEmpty());

    // The backend has to answer again before the retry, or the reload would fail once more.
    fake.comeBack();
    setOnline(true);
    click("retryButton");
    waitUntilLoaded();
    EXPECT_EQ(text("totalDueCardValue"), QStringLiteral("12.50 ج"));
    EXPECT_TRUE(canExport());
}
