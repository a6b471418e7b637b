/*
 * Checks the system log screen from the entries written through AppLogger to the rows, filters,
 * clipboard and opened details. Entries are logged first and the page opened afterwards, because
 * the page shows the log as it stood on opening and takes in later entries on a refresh. Filtering
 * changes the listed rows, while copying takes the logger's whole text. The remaining tests cover
 * an entry's colours, its data and stack trace, the layout of very long lines, and that session
 * secrets stay out of the copied text.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <stdexcept>

#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/reports/presentation/system_log_entry_row.h"
#include "hub_report_pages_fixture.h"
#include "support/await.h"

namespace {

// Adds helpers for reading the page's rows and for logging a known mix of entries. The helpers
// compare entries by message text, so a test needs distinct messages to pick out one row.
class SystemLogScreenTest : public HubReportPagesTest
{
protected:
    // The logger is used through static calls and outlives a test. Resetting it on both sides
    // keeps one test's entries out of the next, where exact counts such as 5 are expected.
    SystemLogScreenTest() { AppLogger::reset(); }
    ~SystemLogScreenTest() override { AppLogger::reset(); }

    static QStringList messagesOf(const QList<LogEntry> &entries)
    {
        QStringList messages;
        for (const LogEntry &entry : entries)
            messages.append(entry.message);
        return messages;
    }

    static QLabel *label(SystemLogEntryRow *row, const char *name)
    {
        return required(row->findChild<QLabel *>(name), QStringLiteral("QLabel \"%1\"").arg(name), row);
    }

    // The messages the list shows, top to bottom.
    QStringList listedMessages(QWidget *page) const
    {
        QStringList messages;
        // With a filter that matches nothing the list is not shown, and the answer is empty
        // whatever rows still exist.
        if (!shown("systemLogList"))
            return messages;
        for (auto *row : page->findChildren<SystemLogEntryRow *>()) {
            // Hidden rows are skipped, so only what the user could see is compared.
            if (row->isVisibleTo(page))
                messages.append(label(row, "logEntryMessage")->text());
        }
        return messages;
    }

    // The row showing `message` (the last, when several do); nullptr when none does.
    static SystemLogEntryRow *rowOf(QWidget *page, const QString &message)
    {
        SystemLogEntryRow *found = nullptr;
        for (auto *row : page->findChildren<SystemLogEntryRow *>()) {
            if (label(row, "logEntryMessage")->text() == message)
                found = row;
        }
        return found;
    }

    // A click, and the moment the screen takes to show what it redrew.
    void tap(const QString &name)
    {
        click(name);
        settle(50);
    }

    bool isChecked(const QString &chip) const { return find<QPushButton>(chip)->isChecked(); }

    // Five entries, oldest first, each of a different type. Tests rely on the count, on "opened"
    // being the oldest and "clicked" the newest, and on "save failed" being the only one of type
    // error; "disk full" is critical but of type database.
    static void logMixed()
    {
        AppLogger::info("opened");
        AppLogger::error("save failed", QVariantMap { { "table", "payments" } }, QStringLiteral("#0 save()"),
            ErrorSource::backend);
        AppLogger::success("saved");
        AppLogger::log("disk full", LogType::database, LogLevel::critical);
        AppLogger::ui("clicked");
    }
};

} // namespace

TEST_F(SystemLogScreenTest, AtTheLoggersCapTheListHoldsEveryEntryNewestFirstUntilARefresh)
{
    // Goes five past the cap. With the expected cap of 1000 the entries run from 0 to 1004, and
    // the oldest five, 0 to 4, must have been dropped, which leaves "entry 5" as the last.
    for (int i = 0; i < AppLogger::maxEntries + 5; ++i)
        AppLogger::info(QStringLiteral("entry %1").arg(i));
    SystemDebugLogsScreen *page = openSystemLog();

    const QList<LogEntry> &entries = page->cubit().state().entries;
    ASSERT_EQ(entries.size(), AppLogger::maxEntries);
    EXPECT_EQ(entries.first().message, "entry 1004");
    EXPECT_EQ(entries.last().message, "entry 5");
    // first() must not be called on an empty QList, so the ASSERT ends the test before that could
    // happen.
    ASSERT_FALSE(listedMessages(page).isEmpty());
    EXPECT_EQ(listedMessages(page).first(), "entry 1004");

    // An entry logged while the page is open must not move the list; it appears only after the
    // refresh below.
    AppLogger::warning("later");
    settle(100);
    EXPECT_EQ(page->cubit().state().entries.first().message, "entry 1004");
    tap("systemLogRefresh");
    ASSERT_FALSE(page->cubit().state().entries.isEmpty());
    EXPECT_EQ(page->cubit().state().entries.first().message, "later");
    ASSERT_FALSE(listedMessages(page).isEmpty());
    EXPECT_EQ(listedMessages(page).first(), "later");
}

TEST_F(SystemLogScreenTest, ClearingLeavesOnlyTheNoteThatTheLogWasCleared)
{
    logMixed();
    SystemDebugLogsScreen *page = openSystemLog();
    tap("systemLogClear");

    // Clearing is itself logged, so one entry remains where an empty list might be expected.
    EXPECT_EQ(messagesOf(page->cubit().state().entries), QStringList { "تم مسح جميع السجلات" });
    EXPECT_EQ(listedMessages(page), QStringList { "تم مسح جميع السجلات" });
}

TEST_F(SystemLogScreenTest, TheFilterNarrowsTheListButCopyingTakesTheWholeLogOldestFirst)
{
    logMixed();
    SystemDebugLogsScreen *page = openSystemLog();
    EXPECT_TRUE(isChecked("logFilterAll"));
    EXPECT_EQ(find<QPushButton>("logFilter_network")->text(), "🌐 network");

    tap("logFilter_error");
    // The chip selects by type, not by severity, so the critical "disk full" entry of type
    // database stays out.
    EXPECT_EQ(listedMessages(page), QStringList { "save failed" });
    EXPECT_TRUE(isChecked("logFilter_error"));
    EXPECT_FALSE(isChecked("logFilterAll"));

    // Emptied first, so that text left from an earlier copy cannot satisfy the checks.
    QGuiApplication::clipboard()->clear();
    tap("systemLogCopy");
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, AppLogger::exportLogsAsText());
    const QStringList lines = copied.split('\n');
    // Five entries give five lines: the data and stack trace of "save failed" add no lines of
    // their own. The error filter is still active, so the count also shows that copying ignores
    // it.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.first().endsWith("opened"));
    EXPECT_TRUE(lines.last().endsWith("clicked"));
    EXPECT_EQ(snackBarText(), "تم نسخ السجلات");

    // Unselecting the chosen type shows every type again.
    tap("logFilter_error");
    EXPECT_TRUE(isChecked("logFilterAll"));
    EXPECT_FALSE(isChecked("logFilter_error"));
    EXPECT_EQ(
        listedMessages(page), (QStringList { "clicked", "disk full", "saved", "save failed", "opened" }));
    // Tapping "All Types" while it is selected keeps it selected.
    tap("logFilterAll");
    EXPECT_TRUE(isChecked("logFilterAll"));
    EXPECT_EQ(listedMessages(page).size(), 5);
}

TEST_F(SystemLogScreenTest, AFilterWithoutMatchSaysSoAndTheChipsStayUsable)
{
    logMixed();
    SystemDebugLogsScreen *page = openSystemLog();
    // No entry in the mix has this type, so the empty text must take the list's place.
    tap("logFilter_performance");

    ASSERT_NE(shown("systemLogEmpty"), nullptr);
    EXPECT_EQ(find<QLabel>("systemLogEmpty")->text(), "لا توجد سجلات");
    ASSERT_NE(shown("logFilter_ui"), nullptr);
    tap("logFilter_ui");
    EXPECT_EQ(shown("systemLogEmpty"), nullptr);
    EXPECT_EQ(listedMessages(page), QStringList { "clicked" });
}

TEST_F(SystemLogScreenTest, EntriesAreTintedByLevelAndOnlyAnErrorReadsRed)
{
    logMixed();
    SystemDebugLogsScreen *page = openSystemLog();

    // Expected colours are taken from the current theme, so the test does not depend on fixed
    // colour values.
    const QString normalText = ThemeManager::instance().theme().components.text.name();
    const struct
    {
        const char *message;
        Tone tint;
        QString titleColour;
    } cases[] = {
        { "disk full", Tone::purple, normalText },
        { "save failed", Tone::red, ToneColors::of(Tone::red).strong.name() },
        { "opened", Tone::blue, normalText },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        SystemLogEntryRow *found = rowOf(page, QString::fromUtf8(c.message));
        ASSERT_NE(found, nullptr);
        // QColor::name() gives the colour as "#rrggbb", and this text is searched for in the
        // label's style sheet.
        EXPECT_TRUE(label(found, "logEntryBadge")->styleSheet().contains(ToneColors::of(c.tint).tint.name()));
        EXPECT_TRUE(label(found, "logEntryMessage")->styleSheet().contains(c.titleColour));
    }
}

TEST_F(SystemLogScreenTest, AnOpenedEntryShowsItsDataSourceAndStackTrace)
{
    logMixed();
    SystemDebugLogsScreen *page = openSystemLog();
    SystemLogEntryRow *failed = rowOf(page, "save failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(label(failed, "logEntryMeta")->text(), "just now • ERROR");
    // Looked up with plain findChild because null is the expected answer while the entry is
    // closed; label() passes its result through required().
    EXPECT_EQ(failed->findChild<QLabel *>("logEntryData"), nullptr);

    click(label(failed, "logEntryMessage"));
    ASSERT_TRUE(failed->isExpanded());
    EXPECT_EQ(label(failed, "logEntryData")->text(), "DATA:\n{table: payments}");
    EXPECT_EQ(label(failed, "logEntryData")->font().family(), "Roboto Mono");
    EXPECT_EQ(label(failed, "logEntrySource")->text(), "Source: backend");
    EXPECT_EQ(label(failed, "logEntryStackTrace")->text(), "Stack Trace:\n#0 save()");
    // 3 * 60 * 60 * 1000 is 10,800,000 ms, three hours on the test clock, so the age goes from
    // "just now" to "3h ago" after the refresh.
    clock->advance(3 * 60 * 60 * 1000);
    tap("systemLogRefresh");
    EXPECT_TRUE(listedMessages(page).size() == 5);
    // Rows are searched again after the refresh instead of using the earlier pointer, and hidden
    // ones are skipped, which rowOf would not do.
    for (auto *row : page->findChildren<SystemLogEntryRow *>()) {
        if (row->isVisibleTo(page) && label(row, "logEntryMessage")->text() == "save failed") {
            EXPECT_EQ(label(row, "logEntryMeta")->text(), "3h ago • ERROR");
        }
    }
}

namespace {

// Logs a caught exception without passing a stack, from a function whose name the test looks for
// in the trace. Being kept out of line gives it a frame of its own; inlined, it could vanish into
// the caller.
[[gnu::noinline]] void failWhileLoadingTheAttendanceSheet()
{
    try {
        throw std::runtime_error("no such table: attendance");
    } catch (const std::exception &error) {
        AppLogger::error("attendance sheet not loaded", error);
    }
    asm volatile(""); // no tail call: this frame stays on the stack while the entry is logged
}

} // namespace

TEST_F(SystemLogScreenTest, AFailureLoggedWithoutAStackShowsTheFramesItWasLoggedFrom)
{
    failWhileLoadingTheAttendanceSheet();
    SystemDebugLogsScreen *page = openSystemLog();
    SystemLogEntryRow *failed = rowOf(page, "attendance sheet not loaded");
    ASSERT_NE(failed, nullptr);
    click(label(failed, "logEntryMessage"));
    ASSERT_TRUE(failed->isExpanded());
    const QString shown = label(failed, "logEntryStackTrace")->text();
    const QStringList lines = shown.split('\n');
    // The heading and at least two frames: this guards the indexing of lines[0] to lines[2].
    ASSERT_GE(lines.size(), 3) << qPrintable(shown);
    EXPECT_EQ(lines[0], "Stack Trace:");
    // Frame #0 must be the function that logged the error, not one of the logger's own.
    EXPECT_TRUE(lines[1].startsWith("#0 ") && lines[1].contains("failWhileLoadingTheAttendanceSheet()"))
        << qPrintable(shown);
    EXPECT_TRUE(lines[2].startsWith("#1 ")) << qPrintable(shown);
    // GoogleTest forms the test's class name from the test name, so the frame that called the
    // function carries this text.
    EXPECT_TRUE(shown.contains("AFailureLoggedWithoutAStackShowsTheFramesItWasLoggedFrom"))
        << qPrintable(shown);
}

// Neither the session's tokens nor the password reach the log that support may be sent.
TEST_F(SystemLogScreenTest, TheCopiedLogHoldsNoTokenNorPassword)
{
    signInWithRole("owner");
    AuthClient &auth = SupabaseClientManager::sharedClient()->auth();
    ASSERT_TRUE(auth.currentSession().has_value());
    // Copied by value, because the refresh replaces the current session and the tokens issued
    // before it must be checked too.
    const AuthSession first = *auth.currentSession();
    const AuthSession refreshed = await(auth.refreshSession());
    // The audit log's read is refused with an expired token, so a failure tied to the session
    // occurs before the log is copied.
    fake.failRoute("GET", "/rest/v1/audit_logs", 401,
        QJsonObject { { "code", "PGRST301" }, { "message", "JWT expired" } });
    openAuditLog();
    openSystemLog();

    tap("systemLogCopy");
    const QString copied = QGuiApplication::clipboard()->text();
    ASSERT_FALSE(copied.isEmpty());
    for (const QString &secret :
        { first.accessToken, first.refreshToken, refreshed.accessToken, refreshed.refreshToken, kPassword }) {
        // QString::contains is true for an empty string, so an empty secret would fail the next
        // check for the wrong reason.
        ASSERT_FALSE(secret.isEmpty());
        EXPECT_FALSE(copied.contains(secret)) << qPrintable(secret);
    }
}

TEST_F(SystemLogScreenTest, ALongOpenedEntryStaysWithinThePageScrollsSidewaysAndCopiesWhole)
{
    // A stack line and a data value of few blanks, far wider than the window.
    const QString longName = QStringLiteral("AttendanceSheetLoader::") + QString(300, QLatin1Char('x'));
    const QString trace = QStringLiteral("#0 ") + longName + QStringLiteral("()\n#1 main()");
    AppLogger::error("long entry", QVariantMap { { "query", QString(400, QLatin1Char('q')) } }, trace,
        ErrorSource::frontend);
    SystemDebugLogsScreen *page = openSystemLog();
    SystemLogEntryRow *entry = rowOf(page, "long entry");
    ASSERT_NE(entry, nullptr);
    click(label(entry, "logEntryMessage"));
    ASSERT_TRUE(entry->isExpanded());
    // Gives the layout time to take in the opened details before any width is measured.
    settle(50);

    EXPECT_LE(entry->width(), page->width()) << "the opened entry widens the page past the window";
    for (const char *name : { "logEntryStackTrace", "logEntryData" }) {
        SCOPED_TRACE(name);
        QLabel *block = label(entry, name);
        const QString &text = block->text();
        // Every line is drawn whole: the block is as wide as its longest line.
        int widest = 0;
        // Each line is measured in the block's own font; a wrapped or shortened block would come
        // out narrower than its longest line.
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, block->fontMetrics().horizontalAdvance(line));
        EXPECT_GE(block->contentsRect().width(), widest);
        // What the row cannot show is reached sideways, and the lines' starts show first, in
        // Arabic too.
        QAbstractScrollArea *sideways = nullptr;
        // Climbs from the block and stops at the entry, so a scroll area around the whole page
        // does not count as the block's own.
        for (QWidget *up = block->parentWidget(); up && up != entry && !sideways; up = up->parentWidget())
            sideways = qobject_cast<QAbstractScrollArea *>(up);
        ASSERT_NE(sideways, nullptr) << "the block cannot be scrolled sideways";
        // A maximum above zero means there is hidden width to scroll to, while the next check
        // keeps the scroll area itself inside the entry.
        EXPECT_GT(sideways->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(sideways->width(), entry->width());
        // The block's left edge sits on the viewport's left edge, so the start of each line is in
        // view without scrolling.
        EXPECT_EQ(block->mapTo(sideways->viewport(), QPoint(0, 0)).x(), 0);
        EXPECT_GE(sideways->viewport()->height(), block->height()) << "the block is cut at its bottom";

        // Ctrl+A then Ctrl+C copies the block whole.
        QGuiApplication::clipboard()->clear();
        block->setFocus();
        QTest::keyClick(block, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(block, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    }
    EXPECT_TRUE(label(entry, "logEntryStackTrace")->text().contains(longName));
}
