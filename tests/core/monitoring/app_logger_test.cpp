/*
 * Tests the static logger: what an entry stores, how the log is capped, cleared and copied out,
 * and how entries become export lines, JSON and a console summary. The tests write through
 * AppLogger's static calls and read back with getAllLogs, so they share one log; those that
 * compare sizes or fixed positions need it empty when they start. Where time matters, a
 * ScopedTestClock stands at march1, which lets the expected timestamps be written out as text. In
 * the table-driven tests SCOPED_TRACE puts the row's name on a failure.
 */
#include "core/monitoring/app_logger.h"

#include <QVariantHash>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/clock.h"
#include "platform/console.h"

namespace {

// Has milliseconds but nothing finer, so the expected text ends in .123. No time spec is given,
// which in Qt means local time.
const QDateTime march1 = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123));

// Picks out the messages in log order, so that a whole snapshot can be compared with one list.
QStringList messagesOf(const QList<LogEntry> &entries)
{
    QStringList messages;
    for (const LogEntry &entry : entries)
        messages.append(entry.message);
    return messages;
}

// A function the stack must name; kept out of line so that it is a frame of its own.
[[gnu::noinline]] void failWhileSavingAnInvoice(LogLevel level)
{
    AppLogger::log("invoice not saved", LogType::error, level);
    asm volatile(""); // no tail call: this frame stays on the stack while the entry is logged
}

} // namespace

// The rows log through the same helper, so the level alone decides the outcome: error and critical
// must carry a stack, warning and info none.
TEST(AppLogger, AnErrorKeepsTheStackItWasLoggedFromAndLighterLevelsNone)
{
    const struct
    {
        const char *name;
        LogLevel level;
        bool hasStack;
    } cases[] = {
        { "error", LogLevel::error, true },
        { "critical", LogLevel::critical, true },
        { "warning", LogLevel::warning, false },
        { "info", LogLevel::info, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row expects exactly one entry, so the entry of the row before has to go first.
        AppLogger::reset();
        failWhileSavingAnInvoice(c.level);
        const QList<LogEntry> log = AppLogger::getAllLogs();
        ASSERT_EQ(log.size(), 1);
        ASSERT_EQ(log[0].stackTrace.has_value(), c.hasStack);
        if (!c.hasStack)
            continue;
        const QStringList frames = log[0].stackTrace->split('\n');
        // The first frame is where the failure was met, not the logger's own functions; the
        // frames below reach down to the test that called it.
        ASSERT_GE(frames.size(), 3) << qPrintable(*log[0].stackTrace);
        EXPECT_TRUE(frames[0].startsWith("#0 ")) << qPrintable(frames[0]);
        // Matches the function name together with its parameter type; renaming the helper or
        // changing its signature means changing this string too.
        EXPECT_TRUE(frames[0].contains("failWhileSavingAnInvoice(LogLevel)"))
            << qPrintable(*log[0].stackTrace);
        EXPECT_TRUE(frames[1].startsWith("#1 ")) << qPrintable(frames[1]);
        // GoogleTest builds the name of the test's class from the suite and test names, so the
        // start of this test's name appears in its frame. Renaming the test breaks the match.
        EXPECT_TRUE(log[0].stackTrace->contains("AnErrorKeepsTheStackItWasLoggedFrom"))
            << qPrintable(*log[0].stackTrace);
        // The test's own frame does not trip this check: GoogleTest joins suite and test name with
        // an underscore, so it reads AppLogger_AnErrorKeeps and not AppLogger:: there.
        EXPECT_FALSE(log[0].stackTrace->contains("AppLogger::")) << qPrintable(*log[0].stackTrace);
    }
    AppLogger::reset();
}

// A stack passed in takes the place of the captured one. The entry has error level, which would
// otherwise record frames, yet it holds just the given text.
TEST(AppLogger, AStackGivenWithTheErrorIsKeptAsGiven)
{
    AppLogger::reset();
    AppLogger::error("fetch failed", QVariant("timeout"), QStringLiteral("#0 fetch"));
    ASSERT_EQ(AppLogger::getAllLogs().size(), 1);
    EXPECT_EQ(AppLogger::getAllLogs()[0].stackTrace, "#0 fetch");
    AppLogger::reset();
}

// The log holds 1000 entries and drops from the oldest end. Logging 0 to 1000 makes 1001 entries,
// so 0 goes and 1 to 1000 stay.
TEST(AppLogger, KeepsTheNewestThousandEntriesInOrder)
{
    for (int i = 0; i < 1001; ++i)
        AppLogger::info(QString::number(i));
    QList<LogEntry> log = AppLogger::getAllLogs();
    ASSERT_EQ(log.size(), 1000);
    EXPECT_EQ(log.first().message, "1");
    EXPECT_EQ(log.last().message, "1000");

    // Another 1499 entries bring the total to 2500, of which the last thousand are 1500 to 2499.
    // This overflows the limit by more than a full log, so a store that handles just the first
    // overflow would show up.
    for (int i = 1001; i < 2500; ++i)
        AppLogger::info(QString::number(i));
    log = AppLogger::getAllLogs();
    ASSERT_EQ(log.size(), 1000);
    EXPECT_EQ(log.first().message, "1500");
    EXPECT_EQ(log.last().message, "2499");
    // Neighbours must differ by one, since correct ends and a correct size would not reveal
    // entries swapped in between.
    for (int i = 1; i < log.size(); ++i)
        ASSERT_EQ(log[i].message.toInt(), log[i - 1].message.toInt() + 1);
}

// Stored data is a QVariantMap whatever is passed. A map keyed by text, a QVariantHash included,
// keeps its own keys; other values go under the single key "value", so 7 becomes { "value": 7 }.
// An invalid QVariant still creates the key, with a null in it.
TEST(AppLogger, KeepsATextKeyedMapAsItIsAndWrapsAnyOtherValueUnderValue)
{
    const QVariantMap counts = { { "a", 1 }, { "b", 2 } };
    const QVariantHash hash = { { "k", "v" } };
    const struct
    {
        const char *name;
        QVariant data;
        QVariantMap stored;
    } cases[] = {
        { "no data", QVariant(), { { "value", QVariant() } } },
        { "a text", QVariant("boom"), { { "value", "boom" } } },
        { "a number", QVariant(7), { { "value", 7 } } },
        { "a list", QVariant(QVariantList { 1, 2 }), { { "value", QVariantList { 1, 2 } } } },
        { "a map of integers", QVariant(counts), counts },
        { "a hash keyed by text", QVariant(hash), { { "k", "v" } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppLogger::reset();
        AppLogger::info("m", c.data);
        const LogEntry entry = AppLogger::getAllLogs().constFirst();
        EXPECT_EQ(entry.data, c.stored);
    }

    // Leaving the argument out must give the same result as the "no data" row.
    AppLogger::reset();
    AppLogger::info("without data");
    const QVariantMap data = AppLogger::getAllLogs().constFirst().data;
    // QVariantMap::value returns an invalid QVariant for a missing key, and that is null as well,
    // so it takes contains to tell a stored null from an absent key.
    ASSERT_TRUE(data.contains("value"));
    EXPECT_TRUE(data.value("value").isNull());
}

// Calls and expected rows pair up by position, so a call added here needs its row at the same
// place. The level is info except for error, warning and the explicit log call: success, for
// instance, is a type and not a level.
TEST(AppLogger, EachShorthandWritesItsTypeLevelAndSource)
{
    AppLogger::error("e", QVariant("x"), QStringLiteral("#0 main"), ErrorSource::backend);
    AppLogger::warning("w", QVariant(), ErrorSource::network);
    AppLogger::info("i");
    AppLogger::success("s");
    AppLogger::database("d");
    AppLogger::auth("a");
    AppLogger::ui("u");
    AppLogger::performance("p", QVariantMap { { "duration_ms", 12 } });
    AppLogger::log("n", LogType::navigation, LogLevel::critical);

    const struct
    {
        LogType type;
        LogLevel level;
        std::optional<ErrorSource> source;
    } expected[] = {
        { LogType::error, LogLevel::error, ErrorSource::backend },
        { LogType::warning, LogLevel::warning, ErrorSource::network },
        { LogType::info, LogLevel::info, std::nullopt },
        { LogType::success, LogLevel::info, std::nullopt },
        { LogType::database, LogLevel::info, std::nullopt },
        { LogType::auth, LogLevel::info, std::nullopt },
        { LogType::ui, LogLevel::info, std::nullopt },
        { LogType::performance, LogLevel::info, std::nullopt },
        { LogType::navigation, LogLevel::critical, std::nullopt },
    };
    const QList<LogEntry> log = AppLogger::getAllLogs();
    // Stops the test on a mismatch, because the loop below uses the log's indexes to read the
    // expected array.
    ASSERT_EQ(log.size(), std::size(expected));
    for (int i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(log[i].message.toStdString());
        EXPECT_EQ(log[i].type, expected[i].type);
        EXPECT_EQ(log[i].level, expected[i].level);
        EXPECT_EQ(log[i].errorSource, expected[i].source);
        EXPECT_FALSE(log[i].function.has_value());
    }
    // Indexes 0, 1 and 7 are the error, warning and performance calls above.
    EXPECT_EQ(log[0].stackTrace, "#0 main");
    EXPECT_FALSE(log[1].stackTrace.has_value());
    EXPECT_EQ(log[7].data, (QVariantMap { { "duration_ms", 12 } }));
}

// An exception, given as an object or as a std::exception_ptr, is reduced to its what() text and
// then wrapped like other text. A map passes through whole, which is how a caller can attach keys
// such as classified_as.
TEST(AppLogger, StoresACaughtErrorAsItsTextUnlessTheErrorIsAMap)
{
    AppLogger::error("caught", std::runtime_error("disk full"));
    AppLogger::error("thrown", std::make_exception_ptr(std::out_of_range("index 9")));
    AppLogger::error("classified", QVariantMap { { "error", "x" }, { "classified_as", "unknown" } });
    const QList<LogEntry> log = AppLogger::getAllLogs();
    EXPECT_EQ(log[0].data, (QVariantMap { { "value", "disk full" } }));
    EXPECT_EQ(log[1].data, (QVariantMap { { "value", "index 9" } }));
    EXPECT_EQ(log[2].data, (QVariantMap { { "error", "x" }, { "classified_as", "unknown" } }));
}

TEST(AppLogger, StampsEntriesWithTheLocalTimeOfTheClock)
{
    ScopedTestClock clock(march1);
    AppLogger::info("first");
    // The argument is in milliseconds, so the second entry is stamped 14:05:10.623.
    clock->advance(1500);
    AppLogger::info("second");
    const QList<LogEntry> log = AppLogger::getAllLogs();
    EXPECT_EQ(log[0].timestamp.dateTime, march1);
    EXPECT_EQ(log[1].timestamp.dateTime, march1.addMSecs(1500));
    // QDateTime equality compares points in time, so the checks above would also accept the same
    // moment held in UTC; the time spec needs its own check.
    EXPECT_EQ(log[0].timestamp.dateTime.timeSpec(), Qt::LocalTime);
}

// The emoji follows the type and the tag follows the level, as the success entry shows with a
// check mark beside [INFO]. A source stands in brackets before the colon; without one the space
// before the colon remains. Newlines separate the lines with none after the last, and an empty log
// gives an empty text.
TEST(AppLogger, ExportsOneLinePerEntryOldestFirst)
{
    EXPECT_EQ(AppLogger::exportLogsAsText(), "");

    ScopedTestClock clock(march1);
    AppLogger::info("Started");
    AppLogger::error("Load failed", QVariant(), std::nullopt, ErrorSource::backend);
    AppLogger::warning("Slow", QVariant(), ErrorSource::network);
    AppLogger::success("Saved");
    EXPECT_EQ(AppLogger::exportLogsAsText(),
        "2025-03-01 14:05:09.123 ℹ️ [INFO] : Started\n"
        "2025-03-01 14:05:09.123 ❌ [ERROR] [backend]: Load failed\n"
        "2025-03-01 14:05:09.123 ⚠️ [WARN] [network]: Slow\n"
        "2025-03-01 14:05:09.123 ✅ [INFO] : Saved");
}

TEST(LogEntry, WritesMicrosecondsOnlyWhenThereAreAny)
{
    const struct
    {
        QDateTime time;
        // Counts what lies beyond the milliseconds already in time and is written as three digits:
        // 5 after .123 gives .123005, while 0 adds nothing.
        int microsecond;
        const char *text;
    } cases[] = {
        { march1, 456, "2025-03-01 14:05:09.123456" },
        { march1, 5, "2025-03-01 14:05:09.123005" },
        { march1, 0, "2025-03-01 14:05:09.123" },
        { QDateTime(QDate(2025, 12, 31), QTime(3, 4, 5)), 0, "2025-12-31 03:04:05.000" },
        { QDateTime(QDate(2025, 12, 31), QTime(3, 4, 5)), 7, "2025-12-31 03:04:05.000007" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const LogTime time { c.time, c.microsecond };
        EXPECT_EQ(time.toText(), QString::fromLatin1(c.text));
        // The ISO form differs just in the separator. The expected text has a single space, so
        // replace changes nothing else.
        EXPECT_EQ(time.toIsoText(), QString::fromLatin1(c.text).replace(' ', 'T'));
    }

    // exportLine needs no log behind it, so the entry is filled by hand with microseconds and with
    // a critical level on an error type.
    LogEntry entry;
    entry.timestamp = { march1, 456 };
    entry.type = LogType::error;
    entry.level = LogLevel::critical;
    entry.errorSource = ErrorSource::frontend;
    entry.message = "Crash";
    EXPECT_EQ(entry.exportLine(), "2025-03-01 14:05:09.123456 ❌ [CRITICAL] [frontend]: Crash");
}

// The JSON is compared as raw text because the key order is part of the contract, and a parsed
// QJsonObject would hide it. Absent optionals are written as null rather than left out.
TEST(LogEntry, WritesJsonWithItsKeysInOrderAndNullsForWhatIsAbsent)
{
    ScopedTestClock clock(march1);
    AppLogger::info("Started");
    EXPECT_EQ(AppLogger::getAllLogs().constFirst().toJson(),
        R"({"timestamp":"2025-03-01T14:05:09.123","type":"info","level":"info","errorSource":null,)"
        R"("message":"Started","data":{"value":null},"stackTrace":null,"function":null})");

    LogEntry entry;
    entry.timestamp = { march1, 456 };
    entry.type = LogType::network;
    entry.level = LogLevel::error;
    entry.errorSource = ErrorSource::network;
    // Quotes must gain a backslash and the line break in the stack must become an escape, while
    // the Arabic letters stay as plain UTF-8.
    entry.message = "فشل \"الاتصال\"";
    entry.data = { { "attempt", 2 }, { "host", "example.org" } };
    entry.stackTrace = "#0 probe\n#1 main";
    EXPECT_EQ(QString::fromUtf8(entry.toJson()),
        R"({"timestamp":"2025-03-01T14:05:09.123456","type":"network","level":"error",)"
        R"("errorSource":"network","message":"فشل \"الاتصال\"","data":{"attempt":2,"host":"example.org"},)"
        R"("stackTrace":"#0 probe\n#1 main","function":null})");
}

// Starts from a full log. The note has to be written after the emptying, or it would vanish with
// the rest.
TEST(AppLogger, ClearingLeavesOnlyTheNoteThatTheLogWasCleared)
{
    for (int i = 0; i < 1000; ++i)
        AppLogger::error("e");
    AppLogger::clearLogs();
    const QList<LogEntry> log = AppLogger::getAllLogs();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].type, LogType::info);
    EXPECT_EQ(log[0].level, LogLevel::info);
    EXPECT_EQ(log[0].message, "تم مسح جميع السجلات");
}

// The returned list must be independent of the live log: neither a later entry nor a clear may
// reach it.
TEST(AppLogger, ASnapshotDoesNotFollowLaterLogging)
{
    AppLogger::info("one");
    const QList<LogEntry> snapshot = AppLogger::getAllLogs();
    AppLogger::info("two");
    AppLogger::clearLogs();
    EXPECT_EQ(messagesOf(snapshot), QStringList { "one" });
}

TEST(LogEnums, HaveTheirNamesEmojiAndTags)
{
    // The info and warning emoji end in U+FE0F, the selector for emoji presentation. It is
    // invisible in most editors, and leaving it out makes the comparison fail.
    const char *emoji[] = { "🔐", "💾", "🧭", "🎨", "❌", "✅", "\u2139\uFE0F", "\u26A0\uFE0F", "🌐", "⚡" };
    const char *names[] = { "auth", "database", "navigation", "ui", "error", "success", "info", "warning",
        "network", "performance" };
    // The index ties the lists together: allLogTypes has to run in numeric order from 0, and emoji
    // and names follow it. Inserting a type in the middle shifts all three.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(int(allLogTypes[i]), i);
        EXPECT_EQ(logTypeEmoji(allLogTypes[i]), QString::fromUtf8(emoji[i]));
        EXPECT_EQ(logTypeName(allLogTypes[i]), QString::fromLatin1(names[i]));
    }
    EXPECT_EQ(toString(LogType::performance), "LogType.performance");
    EXPECT_EQ(toString(LogLevel::critical), "LogLevel.critical");
    EXPECT_EQ(toString(ErrorSource::unknown), "ErrorSource.unknown");
    const QStringList tags = { logLevelTag(LogLevel::debug), logLevelTag(LogLevel::info),
        logLevelTag(LogLevel::warning), logLevelTag(LogLevel::error), logLevelTag(LogLevel::critical) };
    EXPECT_EQ(tags, (QStringList { "[DEBUG]", "[INFO]", "[WARN]", "[ERROR]", "[CRITICAL]" }));
}

// Of the five entries, b1 and b2 are the errors and the two warnings are counted apart. The source
// section takes warnings in as well: Frontend and Network show 1 each although no error came from
// them.
TEST(AppLogger, PrintsASummaryOfTheCountsToTheConsole)
{
    ScopedTestClock clock(march1);
    ConsoleCapture console;
    AppLogger::error("b1", QVariant(), std::nullopt, ErrorSource::backend);
    AppLogger::log("b2", LogType::error, LogLevel::critical, QVariant(), ErrorSource::backend);
    AppLogger::warning("w", QVariant(), ErrorSource::frontend);
    AppLogger::warning("n", QVariant(), ErrorSource::network);
    AppLogger::info("i");
    AppLogger::printSummary();

    const QString doubleRule(63, QChar(0x2550));
    const QString singleRule(63, QChar(0x2500));
    // The summary reaches the console as one item with line breaks inside it, and the five log
    // calls add none of their own.
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_EQ(console.lines()[0],
        doubleRule + "\n📊 ملخص السجلات (Logs Summary)\n" + doubleRule
            + "\nإجمالي السجلات: 5\nالأخطاء: 2\nالتحذيرات: 2\n" + singleRule
            + "\n📍 مصادر الأخطاء:\n  • Backend (Supabase): 2\n  • Frontend (Qt): 1\n"
              "  • Network: 1\n"
            + singleRule + "\nالوقت: 2025-03-01 14:05:09.123\n" + doubleRule + "\n");
}
