/*
 * Sorts uncaught exceptions into those to report and those to handle quietly. Framework errors
 * reach it through dispatchGuarded and the process-wide pointer, asynchronous ones through the
 * callback given to Async. Framework errors are always logged, whereas asynchronous ones are first
 * checked for a dead session or a retryable failure.
 */
#include "core/error/app_error_hooks.h"

#include <QStringList>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/monitoring/error_classifier.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/console.h"

namespace {

// Not owned. The object installed last receives the errors.
const AppErrorHooks *g_frameworkHook = nullptr;

const QStringList refreshTokenMarks {
    QStringLiteral("refresh_token_not_found"),
    QStringLiteral("Invalid Refresh Token"),
    QStringLiteral("invalid_grant"),
    QStringLiteral("refresh_token_already_used"),
};

// The names the client's authentication errors print themselves with; an error that wraps one of
// them (a state error carrying the text, for example) still counts.
const QString authErrorName = QStringLiteral("AuthException");
const QString authApiErrorName = QStringLiteral("AuthApiException");
const QString retryableErrorName = QStringLiteral("AuthRetryableFetchException");

// An exception_ptr shows its type only when rethrown. Catching by reference also accepts types
// derived from E.
template<typename E> bool holds(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

AppErrorHooks::AppErrorHooks(Actions actions)
    : m_actions(std::move(actions))
{
}

AppErrorHooks::~AppErrorHooks()
{
    // Another object may have been installed since, and its registration must survive this
    // destructor.
    if (m_ownsFrameworkHook && g_frameworkHook == this)
        g_frameworkHook = nullptr;
    if (m_ownsAsyncHook)
        Async::setErrorHook(nullptr);
}

void AppErrorHooks::installFrameworkHook()
{
    g_frameworkHook = this;
    m_ownsFrameworkHook = true;
}

void AppErrorHooks::installAsyncHook()
{
    // The callback captures this, which is why the destructor has to remove it.
    Async::setErrorHook([this](std::exception_ptr error) { onAsyncError(std::move(error)); });
    m_ownsAsyncHook = true;
}

void AppErrorHooks::onFrameworkError(std::exception_ptr error, std::optional<QString> stackTrace) const
{
    const QString text = errorText(error);
    Console::print(QStringLiteral("══╡ EXCEPTION CAUGHT BY %1 ╞══ %2").arg(toolkitName, text));
    ErrorClassifier::logClassifiedError(toolkitName + QStringLiteral(" Global Error"), error, stackTrace);
    if (m_actions.showSystemErrorAlert)
        m_actions.showSystemErrorAlert(text, QStringLiteral("🔴 خطأ في تطبيق الواجهة (%1)").arg(toolkitName));
}

bool AppErrorHooks::onAsyncError(std::exception_ptr error) const
{
    const QString text = errorText(error);
    const bool isAuthError
        = holds<AuthException>(error) || text.contains(authErrorName) || text.contains(authApiErrorName);
    // A mark alone is not enough: "invalid_grant" in an error that is neither an AuthException nor
    // names one is logged and shown like any other.
    const bool isRefreshTokenError = isAuthError
        && std::any_of(refreshTokenMarks.begin(), refreshTokenMarks.end(),
            [&text](const QString &mark) { return text.contains(mark); });
    const bool isRetryable = holds<AuthRetryableFetchException>(error) || text.contains(retryableErrorName);

    if (isRefreshTokenError) {
        // The sign-out writes its own log entries; nothing else is said here.
        if (m_actions.signOutDeadSession) {
            // The function is passed as a parameter because a coroutine copies its parameters into
            // its frame. A capture would live in the temporary lambda, which is gone once this
            // statement ends, while the sign-out may still be suspended.
            Async::start([](std::function<QCoro::Task<>()> signOut) -> QCoro::Task<> {
                try {
                    co_await signOut();
                } catch (...) {
                }
            }(m_actions.signOutDeadSession));
        }
        return true;
    }
    // Retryable failures end here with neither a log entry nor an alert.
    if (isRetryable)
        return true;
    ErrorClassifier::logClassifiedError(QStringLiteral("Platform Global Error"), error);
    if (m_actions.showSystemErrorAlert)
        m_actions.showSystemErrorAlert(text, QStringLiteral("🔴 خطأ غير متزامن في النظام (Asynchronous)"));
    return true;
}

bool AppErrorHooks::dispatchGuarded(const std::function<bool()> &deliver)
{
    // Without a hook the exception passes through to the caller.
    if (!g_frameworkHook)
        return deliver();
    try {
        return deliver();
    } catch (...) {
        g_frameworkHook->onFrameworkError(std::current_exception());
        return false;
    }
}
