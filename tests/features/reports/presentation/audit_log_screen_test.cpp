/*
 * Drives the audit log page from rows in a fake backend to the labels, dialogs and log entries
 * they lead to. A test seeds its rows, signs in with a role, opens the page and waits with drive
 * until the expected widget appears or goes, and only then reads the screen. Rows and failing
 * routes are set up before the page opens, because opening starts the read. Tests that count log
 * entries reset the logger after signing in, so that the page's own entries are what they find.
 */
#include <QApplication>
#include <QDialog>

#include "core/theme/tone_colors.h"
#include "features/reports/presentation/audit_log_row.h"
#include "hub_report_pages_fixture.h"
#include "shared/widgets/snack_bar.h"

namespace {

using AuditLogScreenTest = HubReportPagesTest;

// Gives nullptr when there is no such row, which lets a test wait for a row or check that it is
// absent. A row hidden within the page counts as absent; whether the page itself is on screen
// plays no part.
AuditLogRow *auditRowWithId(QWidget *page, const QString &id)
{
    for (AuditLogRow *row : page->findChildren<AuditLogRow *>()) {
        if (row->entry().id == id && row->isVisibleTo(page))
            return row;
    }
    return nullptr;
}

// For the places that cannot go on without the row; the text names the id that was looked for.
AuditLogRow *auditRow(QWidget *page, const QString &id)
{
    return required(auditRowWithId(page, id), QStringLiteral("the audit row \"%1\"").arg(id), page);
}

// The rows use the same object names for their labels, so pass the row and not the page: findChild
// on the page would return the label of whichever row it met first.
QLabel *label(QWidget *in, const char *name)
{
    return required(in->findChild<QLabel *>(name), QStringLiteral("QLabel \"%1\"").arg(name), in);
}

} // namespace

TEST_F(AuditLogScreenTest, EachEntryReadsAsASentenceWithItsDotAndAge)
{
    fake.table("users").insert(QJsonObject { { "id", "u-sara" }, { "full_name", "سارة علي" } });
    // The last case is the fallback: TRUNCATE gets the white dot but the verb and colour of
    // INSERT, and an entry linked to no user is told as done by "غير معروف".
    const struct
    {
        const char *id;
        const char *action;
        const char *table;
        bool linked;
        const char *dot;
        const char *sentence;
        Tone actionTone;
        const char *age;
    } cases[] = {
        { "a1", "UPDATE", "course_prices", true, "🟠", "سارة علي قام بـ تعديل في أسعار المواد", Tone::blue,
            "5 دقيقة" },
        { "a2", "DELETE", "teacher_salary_tiers", true, "🔴", "سارة علي قام بـ حذف في شرائح المعلمين",
            Tone::red, "2 ساعة" },
        { "a3", "INSERT", "teacher_bonuses", true, "🟢", "سارة علي قام بـ إضافة في مكافآت المعلمين",
            Tone::blue, "3 يوم" },
        { "a4", "TRUNCATE", "expenses", false, "⚪", "غير معروف قام بـ إضافة في المصروفات", Tone::blue,
            "1 شهر" },
    };
    // Matched to the cases by position, so both lists must keep the same length and order. The age
    // is cut down to a whole unit: 120 minutes are 2 hours, and 45 days are 1 month.
    const int minutesAgo[] = { 5, 120, 3 * 24 * 60, 45 * 24 * 60 };
    int i = 0;
    for (const auto &c : cases) {
        addAuditRow(c.id, c.action, c.table, minutesAgo[i++],
            c.linked ? QJsonValue(QStringLiteral("u-sara")) : QJsonValue(QJsonValue::Null));
    }
    // Another centre's trail is not this one's.
    fake.table("audit_logs")
        .insert(QJsonObject { { "id", "other" }, { "center_id", "c2" }, { "action_type", "DELETE" },
            { "table_name", "expenses" }, { "created_at", "2026-01-15T08:00:00Z" } });
    signInWithRole("owner");
    FinancialSecurityLogsScreen *page = openAuditLog();
    ASSERT_TRUE(drive([page] { return auditRowWithId(page, "a4") != nullptr; }));

    // Counted in the state and not on screen, so the other centre's entry was not loaded at all,
    // rather than loaded and hidden.
    ASSERT_EQ(page->bloc().state().entries.size(), 4);
    EXPECT_EQ(auditRowWithId(page, "other"), nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        AuditLogRow *row = auditRowWithId(page, c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(label(row, "auditLogEmoji")->text(), QString::fromUtf8(c.dot));
        EXPECT_EQ(plainTextOf(row, "auditLogSentence"), QString::fromUtf8(c.sentence));
        // The sentence is compared above without its markup; here the raw text is searched for the
        // colour's name, which appears there as part of the markup.
        EXPECT_TRUE(
            label(row, "auditLogSentence")->text().contains(ToneColors::of(c.actionTone).strong.name()));
        EXPECT_EQ(label(row, "auditLogAge")->text(), QString::fromUtf8(c.age));
    }
    EXPECT_EQ(shown("auditLogSafe"), nullptr);
}

TEST_F(AuditLogScreenTest, AnUnreadableTimeShowsNoAge)
{
    // The last argument overrides fields of the row, so "yesterday" takes the place of the time
    // that 5 minutes ago would give.
    addAuditRow(
        "a1", "UPDATE", "course_prices", 5, QJsonValue::Null, QJsonObject { { "created_at", "yesterday" } });
    signInWithRole("owner");
    FinancialSecurityLogsScreen *page = openAuditLog();
    ASSERT_TRUE(drive([page] { return auditRowWithId(page, "a1") != nullptr; }));

    AuditLogRow *row = auditRowWithId(page, "a1");
    ASSERT_NE(row, nullptr);
    // The label is still there and empty; label() looks it up before the text is read.
    EXPECT_EQ(label(row, "auditLogAge")->text(), "");
}

TEST_F(AuditLogScreenTest, TheDetailsShowOnlyThePartsTheEntryCarries)
{
    // The keys are given as subject, price, grades and shown as grades, price, subject_name:
    // QJsonObject keeps its keys sorted.
    const QJsonObject price { { "subject_name", "فيزياء" }, { "price", 300 },
        { "grades", QJsonArray { "1ث", "2ث" } } };
    addAuditRow("both", "UPDATE", "course_prices", 1, QJsonValue::Null,
        QJsonObject { { "old_data", QJsonObject { { "price", 250.5 } } }, { "new_data", price } });
    addAuditRow(
        "after", "INSERT", "course_prices", 2, QJsonValue::Null, QJsonObject { { "new_data", price } });
    addAuditRow("neither", "DELETE", "course_prices", 3);
    signInWithRole("owner");
    FinancialSecurityLogsScreen *page = openAuditLog();
    ASSERT_TRUE(drive([page] { return auditRowWithId(page, "neither") != nullptr; }));

    // A nullptr stands for a part the entry does not carry, whose heading must be absent from the
    // dialog.
    const struct
    {
        const char *id;
        const char *before;
        const char *after;
    } cases[] = {
        { "both", "{price: 250.5}", "{grades: [1ث, 2ث], price: 300, subject_name: فيزياء}" },
        { "after", nullptr, "{grades: [1ث, 2ث], price: 300, subject_name: فيزياء}" },
        { "neither", nullptr, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // As a user does: on the sentence.
        click(label(auditRow(page, c.id), "auditLogSentence"));
        ASSERT_TRUE(drive([this] { return shown("auditLogDetailsDialog") != nullptr; }));
        auto *dialog = find<QDialog>("auditLogDetailsDialog");
        EXPECT_EQ(label(dialog, "auditLogDetailsTitle")->text(), "تفاصيل التغيير");
        // Tells a missing label (no value) from one that is there with an empty text. It uses
        // findChild directly because here a missing label is a valid answer.
        const auto part = [dialog](const char *name) -> std::optional<QString> {
            auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
            return label ? std::optional(label->text()) : std::nullopt;
        };
        EXPECT_EQ(part("auditLogBeforeHeading").has_value(), c.before != nullptr);
        EXPECT_EQ(part("auditLogAfterHeading").has_value(), c.after != nullptr);
        if (c.before) {
            EXPECT_EQ(part("auditLogBeforeHeading"), "قبل التعديل:");
            EXPECT_EQ(part("auditLogBeforeText"), QString::fromUtf8(c.before));
        }
        if (c.after) {
            EXPECT_EQ(part("auditLogAfterHeading"), "بعد التعديل:");
            EXPECT_EQ(part("auditLogAfterText"), QString::fromUtf8(c.after));
        }
        dialog->reject();
        // Waits until the dialog is gone; otherwise the next case could find this one still
        // showing and read the wrong entry.
        ASSERT_TRUE(drive([this] { return shown("auditLogDetailsDialog") == nullptr; }));
    }
}

TEST_F(AuditLogScreenTest, OpeningLogsTheLoadAndItsCountOnce)
{
    addAuditRow("a1", "UPDATE", "course_prices", 1);
    addAuditRow("a2", "INSERT", "expenses", 2);
    signInWithRole("owner");
    // After the sign-in, so its entries do not count towards the two expected below.
    AppLogger::reset();
    openAuditLog();
    // Waits for two or more and not for exactly two, so that a surplus entry is reported by the
    // count below instead of as a wait that ran out.
    ASSERT_TRUE(drive([] { return loggedWith("[FinancialSecurityLogsScreen]").size() >= 2; }));

    const QList<LogEntry> logged = loggedWith("[FinancialSecurityLogsScreen]");
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[0].message, "🛡️ [FinancialSecurityLogsScreen] Loading audit logs...");
    EXPECT_EQ(logged[0].type, LogType::ui);
    EXPECT_EQ(logged[1].message, "✅ [FinancialSecurityLogsScreen] Logs loaded");
    EXPECT_EQ(logged[1].type, LogType::success);
    EXPECT_EQ(logged[1].data, (QVariantMap { { "count", qint64(2) } }));
    // Opening the page reads once; a second read would show here even if the screen looked the
    // same.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/audit_logs").size(), 1);
}

// A failed read is told as one, never as the calm "nothing changed"; the retry reads again.
TEST_F(AuditLogScreenTest, AFailedReadShowsTheErrorBodyAndItsRetryReadsAgain)
{
    addAuditRow("a1", "DELETE", "course_prices", 1);
    signInWithRole("owner");
    // The closing 1 limits the failure to one request: the first read gets the 503 and the retry
    // finds row a1.
    fake.failRoute("GET", "/rest/v1/audit_logs", 503,
        QJsonObject { { "code", "XX000" }, { "message", "audit is down" } }, 1);
    AppLogger::reset();
    FinancialSecurityLogsScreen *page = openAuditLog();
    ASSERT_TRUE(drive([this] { return shown("reportErrorCard") != nullptr; }));

    ASSERT_NE(shown("reportErrorCard"), nullptr);
    // Neither the calm body nor a list may stand beside the error, since either would suggest that
    // the trail had been read.
    EXPECT_EQ(shown("auditLogSafe"), nullptr);
    EXPECT_EQ(shown("auditLogList"), nullptr);
    // The card must say something, but not in the server's words: its message "audit is down"
    // stays off the screen.
    EXPECT_FALSE(find<QLabel>("reportErrorText")->text().isEmpty());
    EXPECT_FALSE(find<QLabel>("reportErrorText")->text().contains("audit is down"))
        << "the server's own words";
    const QList<LogEntry> logged = loggedWith("[FinancialSecurityLogsScreen]");
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[1].message, "❌ [FinancialSecurityLogsScreen] Load failed");
    EXPECT_EQ(logged[1].errorSource, ErrorSource::backend);

    click("reportRetryButton");
    // Waits for the end of loading as well as for the row, so the checks below see the page at
    // rest.
    ASSERT_TRUE(
        drive([page] { return !page->bloc().state().isLoading && auditRowWithId(page, "a1") != nullptr; }));
    EXPECT_EQ(shown("reportErrorCard"), nullptr);
    EXPECT_NE(auditRowWithId(page, "a1"), nullptr);
    // One read from opening and one from the button; the page does not repeat a failed read by
    // itself.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/audit_logs").size(), 2);
}

// With the server out of reach the page says so in its own words; the socket's text is for the log.
TEST_F(AuditLogScreenTest, AnUnreachableServerIsToldInTheProgramsWords)
{
    signInWithRole("owner");
    // Gone before the page opens, so its first read already finds nobody to answer.
    fake.goAway();
    AppLogger::reset();
    openAuditLog();
    ASSERT_TRUE(drive([this] { return shown("reportErrorCard") != nullptr; }));

    const QString shownText = find<QLabel>("reportErrorText")->text();
    EXPECT_EQ(shownText, QStringLiteral("تعذر الاتصال بالخادم. يرجى التحقق من اتصالك والمحاولة مجدداً."));
    EXPECT_FALSE(shownText.contains("Exception"));
    const QList<LogEntry> logged = loggedWith("[FinancialSecurityLogsScreen]");
    ASSERT_EQ(logged.size(), 2);
    // The technical name that is kept from the screen is looked for in the data of the failure
    // entry, under "value".
    EXPECT_TRUE(logged[1].data.value("value").toString().contains("SocketException"))
        << logged[1].data.value("value").toString().toStdString();
    // Undoes goAway before the fixture is taken down.
    fake.comeBack();
}

TEST_F(AuditLogScreenTest, AnEmptyTrailIsTheCalmBody)
{
    // A manager this time, where the tests above use an owner: this role may open the page too.
    signInWithRole("manager");
    openAuditLog();
    ASSERT_TRUE(drive([this] { return shown("auditLogSafe") != nullptr; }));

    ASSERT_NE(shown("auditLogSafe"), nullptr);
    EXPECT_EQ(find<QLabel>("auditLogSafeText")->text(), "النظام آمن. لا توجد تغييرات حساسة مؤخراً.");
    EXPECT_EQ(shown("reportErrorCard"), nullptr);
}

TEST_F(AuditLogScreenTest, SomeoneWhoIsNotAManagerReadsNothingAndThePageCloses)
{
    addAuditRow("a1", "DELETE", "course_prices", 1);
    signInWithRole("reception");
    // Remembered before the push, as the page that must be current again once the new one has
    // closed itself.
    QWidget *before = router->currentPage();
    // Pushed by hand instead of through openAuditLog, because this page is not expected to stay
    // open.
    auto *page = new FinancialSecurityLogsScreen(reports, centerProvider());
    Async::start(router->pushPage(page));
    ASSERT_TRUE(drive([this, before] { return router->currentPage() == before; }));
    // That nothing is read gives no event to wait for, so some time is left in which a late
    // request could still turn up before the checks.
    settle(200);

    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/audit_logs").isEmpty());
    EXPECT_EQ(shown("auditLogRow"), nullptr);
}
