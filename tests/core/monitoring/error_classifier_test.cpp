/*
 * Tests how an exception is assigned to backend, frontend, network or unknown, how it is logged
 * with that verdict, and how logged errors are summed up in a report. Classification works on a
 * std::exception_ptr and looks at both the type and the text, so the order of the rules matters.
 * The report takes its counts from AppLogger's shared log and not from the classifier's own calls,
 * which is why the report tests fill the log directly. They need that log empty at the start.
 */
#include "core/monitoring/error_classifier.h"

#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <stdexcept>
#include <variant>

#include "core/error/app_exceptions.h"
#include "core/monitoring/app_logger.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// Taking the error by value keeps its exact type inside the pointer, so rules that depend on the
// type can be tested without a try block in each row.
template<typename E> std::exception_ptr thrown(E error)
{
    return std::make_exception_ptr(std::move(error));
}

// Runs code that makes the standard library throw and captures the result, so the row holds the
// library's own exception object. Returns nullptr if fail comes back normally. It takes a plain
// function pointer, so the lambdas passed in cannot capture anything.
std::exception_ptr caughtFrom(void (*fail)())
{
    try {
        fail();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Fixes the message and leaves out data and stack, as the reports tested here depend on the
// source.
void logError(ErrorSource source)
{
    AppLogger::error("e", QVariant(), std::nullopt, source);
}

} // namespace

// Several rows pin down precedence. "Failed host lookup" is backend in a BackendException but
// network in a runtime_error, so the backend type beats network text. "Connection refused" in a
// StateError is network, so that text beats the frontend type; "database is closed" in a
// StateError stays frontend, so the type beats backend words. Among plain texts backend words win
// over frontend ones, as in "Supabase type mismatch". Matching minds case: "failed host lookup"
// fits no rule.
TEST(ErrorClassifier, TellsWhereAnErrorCameFromByTheFirstMatchingRule)
{
    const struct
    {
        const char *name;
        // Need not hold a std::exception: a thrown QString is judged by its text, an int ends as
        // unknown, and a null pointer counts as frontend.
        std::exception_ptr error;
        ErrorSource source;
    } cases[] = {
        // A retryable authentication fetch is the network, though it comes from the auth client.
        { "retryable auth fetch", thrown(AuthRetryableFetchException("fetch failed")), ErrorSource::network },
        { "retryable fetch named in text", thrown(std::runtime_error("AuthRetryableFetchException: x")),
            ErrorSource::network },
        { "header cut short", thrown(std::runtime_error("Connection closed before full header was received")),
            ErrorSource::network },
        { "auth refusal", thrown(AuthException("Invalid login credentials", 400)), ErrorSource::backend },
        { "auth api error", thrown(AuthException("Invalid Refresh Token: Refresh Token Not Found")),
            ErrorSource::backend },
        { "rest error", thrown(BackendException("duplicate key value", "23505", 409)), ErrorSource::backend },
        { "rest error mentioning a lookup", thrown(BackendException("Failed host lookup")),
            ErrorSource::backend },
        { "network failure", thrown(NetworkException("Host example.org not found")), ErrorSource::network },
        { "time-out", thrown(TimeoutException()), ErrorSource::network },
        { "host lookup text", thrown(std::runtime_error("Failed host lookup: 'api.example.org'")),
            ErrorSource::network },
        { "refused text", thrown(std::runtime_error("Connection refused")), ErrorSource::network },
        { "offline text", thrown(std::runtime_error("No internet connection")), ErrorSource::network },
        { "network exception named in text", thrown(std::runtime_error("NetworkException: reset")),
            ErrorSource::network },
        { "state error with a network text", thrown(StateError("Connection refused")), ErrorSource::network },
        { "bad cast", caughtFrom([] { (void)std::any_cast<int>(std::any(QString())); }),
            ErrorSource::frontend },
        { "bad variant access", caughtFrom([] { (void)std::get<int>(std::variant<int, double>(1.0)); }),
            ErrorSource::frontend },
        { "empty optional", caughtFrom([] { (void)std::optional<int>().value(); }), ErrorSource::frontend },
        { "out of range", thrown(std::out_of_range("index 5")), ErrorSource::frontend },
        { "invalid argument", thrown(std::invalid_argument("bad amount")), ErrorSource::frontend },
        { "state error mentioning the database", thrown(StateError("database is closed")),
            ErrorSource::frontend },
        { "format error", thrown(FormatException("Invalid date format")), ErrorSource::frontend },
        { "jwt text", thrown(std::runtime_error("JWT expired")), ErrorSource::backend },
        { "policy text", thrown(std::runtime_error("new row violates row-level security Policy")),
            ErrorSource::backend },
        { "user not found text", thrown(std::runtime_error("User not found")), ErrorSource::backend },
        { "backend words before frontend words", thrown(std::runtime_error("Supabase type mismatch")),
            ErrorSource::backend },
        { "widget text", thrown(std::runtime_error("Widget was disposed")), ErrorSource::frontend },
        { "null text", thrown(std::runtime_error("Unexpected null value")), ErrorSource::frontend },
        { "lower-case lookup text is no network rule", thrown(std::runtime_error("failed host lookup")),
            ErrorSource::unknown },
        { "plain text", thrown(std::runtime_error("Something happened")), ErrorSource::unknown },
        { "thrown text", thrown(QStringLiteral("Connection refused")), ErrorSource::network },
        { "thrown integer", thrown(42), ErrorSource::unknown },
        { "no error", nullptr, ErrorSource::frontend },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorClassifier::classifyError(c.error), c.source);
    }
}

// The title becomes the message, while the exception's text moves into the data under "error". The
// verdict is stored twice, as the entry's errorSource and as text under "classified_as". Because
// the data is a map, the logger keeps these keys instead of wrapping them.
TEST(ErrorClassifier, LogsTheErrorWithItsTextAndItsSource)
{
    ErrorClassifier::logClassifiedError(
        "Platform Global Error", thrown(NetworkException("Connection reset")), QStringLiteral("#0 fetch"));
    const QList<LogEntry> log = AppLogger::getAllLogs();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].message, "Platform Global Error");
    EXPECT_EQ(log[0].type, LogType::error);
    EXPECT_EQ(log[0].level, LogLevel::error);
    EXPECT_EQ(log[0].errorSource, ErrorSource::network);
    EXPECT_EQ(log[0].data, (QVariantMap { { "error", "Connection reset" }, { "classified_as", "network" } }));
    EXPECT_EQ(log[0].stackTrace, "#0 fetch");
}

TEST(ErrorClassifier, ReportsTheLoggedErrorsBySourceWithRecommendations)
{
    ScopedTestClock clock(QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123)));
    logError(ErrorSource::backend);
    logError(ErrorSource::frontend);
    logError(ErrorSource::network);
    // Has a source but must stay out of the report: the total is 3, not 4. The logger's own
    // summary, by contrast, counts warnings in its source section.
    AppLogger::warning("not an error", QVariant(), ErrorSource::backend);
    AppLogger::info("not an error either");

    const QString d(63, QChar(0x2550));
    const QString s(63, QChar(0x2500));
    // Percentages are rounded to a whole number and then printed with one decimal, so one of three
    // gives 33.0% and the shares add up to 99. The three-way tie leaves the report without a
    // recommendation.
    EXPECT_EQ(ErrorClassifier::generateErrorReport(),
        d + "\n🔍 تقرير تصنيف الأخطاء (Error Classification Report)\n" + d + "\nإجمالي الأخطاء: 3\n" + s
            + "\n📍 التصنيف حسب المصدر:\n"
              "  🔴 Backend (Supabase):  1 (33.0%)\n"
              "  🔵 Frontend (Qt):       1 (33.0%)\n"
              "  🟡 Network:             1 (33.0%)\n"
              "  ⚪ Unknown:             0 (0.0%)\n"
            + s + "\n💡 التوصيات:\n  • لا توجد أخطاء كافية للتحليل\n" + d
            + "\nالوقت: 2025-03-01 14:05:09.123\n" + d + "\n");

    ConsoleCapture console;
    ErrorClassifier::printErrorReport();
    // The expected text is generated anew after printing; the two match because the test clock
    // stands still and both carry the same time line.
    EXPECT_EQ(console.lines(), QStringList { ErrorClassifier::generateErrorReport() });
}

// The recommendation names the source that is strictly ahead of the other two. It needs no
// majority: 3 frontend errors out of 6 are enough against 2 and 1. A tie such as 2 to 2 gives the
// fallback text, and so do 5 unknown errors, since unknown does not compete.
TEST(ErrorClassifier, RecommendsWhereMostErrorsComeFrom)
{
    const QString noAnalysis = "  • لا توجد أخطاء كافية للتحليل";
    const QString backend = "  • المشكلة الرئيسية في Backend (Supabase)\n"
                            "  • تحقق من: RLS Policies, Database Triggers, Auth Settings";
    const QString frontend = "  • المشكلة الرئيسية في Frontend (Qt)\n"
                             "  • تحقق من: Null Safety, State Management, Widget Lifecycle";
    const QString network = "  • المشكلة الرئيسية في Network\n"
                            "  • تحقق من: Internet Connection, API Endpoints, Timeouts";
    const struct
    {
        const char *name;
        int backend, frontend, network, unknown;
        QString recommendation;
        // Checks the rounding along the way: 2 of 3 gives 67.0% and 1 of 6 gives 17.0%. With no
        // errors the share is 0.0%, so the empty total must not be divided by.
        const char *backendLine;
    } cases[] = {
        { "no errors", 0, 0, 0, 0, noAnalysis, "  🔴 Backend (Supabase):  0 (0.0%)" },
        { "one backend error", 1, 0, 0, 0, backend, "  🔴 Backend (Supabase):  1 (100.0%)" },
        { "two of three from the backend", 2, 1, 0, 0, backend, "  🔴 Backend (Supabase):  2 (67.0%)" },
        { "a tie at the top", 2, 2, 0, 0, noAnalysis, "  🔴 Backend (Supabase):  2 (50.0%)" },
        { "frontend ahead", 1, 3, 2, 0, frontend, "  🔴 Backend (Supabase):  1 (17.0%)" },
        { "network ahead", 0, 1, 2, 0, network, "  🔴 Backend (Supabase):  0 (0.0%)" },
        { "unknown is not weighed", 0, 0, 0, 5, noAnalysis, "  🔴 Backend (Supabase):  0 (0.0%)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The report covers the whole log, so errors left from the row before would change both
        // counts and shares.
        AppLogger::reset();
        for (int i = 0; i < c.backend; ++i)
            logError(ErrorSource::backend);
        for (int i = 0; i < c.frontend; ++i)
            logError(ErrorSource::frontend);
        for (int i = 0; i < c.network; ++i)
            logError(ErrorSource::network);
        for (int i = 0; i < c.unknown; ++i)
            logError(ErrorSource::unknown);
        const QString report = ErrorClassifier::generateErrorReport();
        // Matching from the heading to the closing rule proves that the section holds this
        // recommendation and nothing more.
        EXPECT_TRUE(report.contains("💡 التوصيات:\n" + c.recommendation + "\n" + QString(63, QChar(0x2550))))
            << report.toStdString();
        EXPECT_TRUE(report.contains(QString::fromUtf8(c.backendLine) + "\n")) << report.toStdString();
    }
}
