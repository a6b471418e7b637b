/*
 * Checks how uncaught errors are routed. An asynchronous error leads to a sign-out, to silence, or
 * to an alert plus a log entry; an exception thrown in a Qt event handler becomes an alert and a
 * log entry instead of travelling on to the event loop. Recording callbacks stand in for the real
 * alert and sign-out, and the tests read counts and texts from them. The log is shared by the
 * whole process, so the table test resets it before each case.
 */
#include "core/error/app_error_hooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/monitoring/app_logger.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/console.h"
#include "support/await.h"

namespace {

// Hooks whose alert and sign-out only record that they happened.
struct RecordingHooks
{
    // Both callbacks capture this and write into this very object; a copied or moved one would
    // still report to the old address.
    RecordingHooks()
        : hooks(
            { [this](const QString &message, const QString &heading) { alerts << heading + u'|' + message; },
                [this]() -> QCoro::Task<> { return signOut(); } })
    {
    }

    // Being a coroutine, it hands its exception to whoever awaits the task, not to the code that
    // called it. The count rises before the throw, so a failing sign-out is counted as well.
    QCoro::Task<> signOut()
    {
        ++signOuts;
        if (signOutFails)
            throw std::runtime_error("backend unreachable");
        co_return;
    }

    QStringList alerts;
    int signOuts = 0;
    bool signOutFails = false;
    // Declared after the fields its callbacks write to, so it is built after them and destroyed
    // before them.
    AppErrorHooks hooks;
};

QStringList loggedMessages()
{
    QStringList messages;
    for (const LogEntry &entry : AppLogger::getAllLogs())
        messages << entry.message;
    return messages;
}

// The error is a by-value parameter, so the coroutine frame holds its own copy across the wait.
QCoro::Task<> failLater(std::exception_ptr error)
{
    co_await Async::delay(0);
    std::rethrow_exception(error);
}

// An object whose handling of one event type fails, as a buggy screen's would.
class FailingReceiver final : public QObject
{
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw StateError("Bad state: the list was read after it was disposed");
        return QObject::event(event);
    }
};

const QString asyncHeading = QStringLiteral("🔴 خطأ غير متزامن في النظام (Asynchronous)");

} // namespace

TEST(AppErrorHooks, SignsOutADeadSessionDropsRetryableFetchesAndReportsEverythingElse)
{
    enum class Outcome { signOut, dropped, reported };
    // The cases set type against wording. A StateError saying "Invalid Refresh Token" is reported,
    // while a plain runtime_error whose text names AuthApiException signs out. Status 400 alone
    // does not decide, as the refused sign-in shows, and a retryable fetch that says
    // "invalid_grant" signs out instead of being dropped.
    const struct
    {
        const char *name;
        std::exception_ptr error;
        Outcome outcome;
    } cases[] = {
        { "missing refresh token",
            std::make_exception_ptr(AuthException(
                "Invalid Refresh Token: Refresh Token Not Found", 400, "refresh_token_not_found")),
            Outcome::signOut },
        { "used refresh token",
            std::make_exception_ptr(
                AuthException("Invalid Refresh Token: Already Used", 400, "refresh_token_already_used")),
            Outcome::signOut },
        { "another error carrying the client's api error text",
            std::make_exception_ptr(
                std::runtime_error("AuthApiException(message: Invalid Refresh Token, statusCode: 400)")),
            Outcome::signOut },
        { "retryable fetch about the refresh token",
            std::make_exception_ptr(AuthRetryableFetchException("invalid_grant")), Outcome::signOut },
        { "retryable fetch", std::make_exception_ptr(AuthRetryableFetchException("fetch failed")),
            Outcome::dropped },
        { "retryable fetch named in text",
            std::make_exception_ptr(std::runtime_error("AuthRetryableFetchException: x")), Outcome::dropped },
        { "same words, not an authentication error",
            std::make_exception_ptr(StateError("Invalid Refresh Token")), Outcome::reported },
        { "refused sign-in", std::make_exception_ptr(AuthException("Invalid login credentials", 400)),
            Outcome::reported },
        { "plain failure", std::make_exception_ptr(std::runtime_error("boom")), Outcome::reported },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppLogger::reset();
        RecordingHooks recording;

        EXPECT_TRUE(recording.hooks.onAsyncError(c.error));

        const QString text = errorText(c.error);
        switch (c.outcome) {
        case Outcome::signOut:
            EXPECT_EQ(recording.signOuts, 1);
            EXPECT_TRUE(recording.alerts.isEmpty());
            EXPECT_TRUE(loggedMessages().isEmpty());
            break;
        case Outcome::dropped:
            EXPECT_EQ(recording.signOuts, 0);
            EXPECT_TRUE(recording.alerts.isEmpty());
            EXPECT_TRUE(loggedMessages().isEmpty());
            break;
        case Outcome::reported:
            EXPECT_EQ(recording.signOuts, 0);
            // The alert carries the error's own text, but the message of the log entry is a fixed
            // title, so the two are compared with different strings.
            EXPECT_EQ(recording.alerts, QStringList { asyncHeading + u'|' + text });
            EXPECT_EQ(loggedMessages(), QStringList { QStringLiteral("Platform Global Error") });
            break;
        }
    }
}

TEST(AppErrorHooks, TakesWhatEscapesUnawaitedWorkOnceInstalledAndLetsGoWhenDestroyed)
{
    {
        RecordingHooks recording;
        recording.hooks.installAsyncHook();
        Async::start(failLater(std::make_exception_ptr(std::runtime_error("lost in the background"))));
        // The failure comes after a delay of its own, so the test waits before it reads the
        // alerts.
        await(Async::delay(1));
        EXPECT_EQ(recording.alerts, QStringList { asyncHeading + QStringLiteral("|lost in the background") });
    }
    // Nobody is left behind to call: the platform's own report takes over.
    ConsoleCapture console;
    Async::reportError(std::make_exception_ptr(std::runtime_error("after")));
    EXPECT_EQ(console.lines(), QStringList { QStringLiteral("❌ [Async] Unhandled error: after") });
}

TEST(AppErrorHooks, IgnoresAFailingSignOutOfADeadSession)
{
    RecordingHooks recording;
    recording.signOutFails = true;
    // If the failed sign-out escaped, it would land in this hook and add an alert, which the empty
    // list below rules out.
    recording.hooks.installAsyncHook();
    recording.hooks.onAsyncError(
        std::make_exception_ptr(AuthException("Invalid Refresh Token", 400, "invalid_grant")));
    await(Async::delay(1));
    EXPECT_EQ(recording.signOuts, 1);
    EXPECT_TRUE(recording.alerts.isEmpty());
    EXPECT_TRUE(loggedMessages().isEmpty());
}

TEST(AppErrorHooks, ReportsAnExceptionEscapingAnEventHandlerAndKeepsTheProgramRunning)
{
    ConsoleCapture console;
    FailingReceiver receiver;
    QEvent failing(QEvent::User);
    // sendEvent does not take ownership, so the one event on the stack can be delivered twice.
    const auto deliver = [&] { return QCoreApplication::sendEvent(&receiver, &failing); };

    // Without the hook the exception goes on to whoever runs the event loop.
    EXPECT_THROW(AppErrorHooks::dispatchGuarded(deliver), StateError);

    RecordingHooks recording;
    recording.hooks.installFrameworkHook();
    // With the hook installed the guard swallows the exception and answers false.
    EXPECT_FALSE(AppErrorHooks::dispatchGuarded(deliver));

    const QString text = QStringLiteral("Bad state: the list was read after it was disposed");
    EXPECT_TRUE(console.contains(text));
    EXPECT_EQ(loggedMessages(), QStringList { QStringLiteral("Qt Global Error") });
    EXPECT_EQ(recording.alerts, QStringList { QStringLiteral("🔴 خطأ في تطبيق الواجهة (Qt)|") + text });

    // Other events still arrive.
    QEvent harmless(QEvent::Type(QEvent::User + 1));
    // User + 1 misses the receiver's check and goes on to QObject::event, so nothing is thrown.
    EXPECT_NO_THROW(
        AppErrorHooks::dispatchGuarded([&] { return QCoreApplication::sendEvent(&receiver, &harmless); }));
}
