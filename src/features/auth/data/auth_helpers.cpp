/*
 * Shared helpers for authentication code: they turn JSON values and exceptions into text, sort
 * failures by cause and ask the backend who administers a centre. The failure helpers build on
 * each other, with unrefusedFailureMessage() first asking isConnectionFailure() and then looking
 * at timeouts and status codes.
 */
#include "features/auth/data/auth_helpers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/error/app_exceptions.h"
#include "core/l10n/app_strings.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "platform/async.h"

QString AuthHelpers::separator()
{
    return QString(63, QChar(0x2550));
}

QString AuthHelpers::describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Treats an empty string like a missing value, so a caller has one case to test. The whole number
// 42 gives "42"; booleans, null, objects and arrays give nothing.
std::optional<QString> AuthHelpers::textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().isEmpty() ? std::nullopt : std::optional<QString>(value.toString());
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}

// Unlike textOf(), this gives a text for every value: an empty string stays empty, and null or
// undefined becomes the word "null".
QString AuthHelpers::shown(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString AuthHelpers::shown(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}

QString AuthHelpers::connectionFailureMessage()
{
    return QStringLiteral("خطأ في الاتصال بالإنترنت");
}

bool AuthHelpers::isConnectionFailure(const std::exception_ptr &error)
{
    // The authentication service's failures are its own kind; the rest follow the data layers' rule.
    try {
        // Rethrowing is the way to find the type behind an exception_ptr, which must not be null.
        // Handlers are tried from the top, so the retryable failure is settled before the general
        // AuthException gets its turn.
        std::rethrow_exception(error);
    } catch (const AuthRetryableFetchException &) {
        // No answer, or a gateway's 502, 503 or 504.
        return true;
    } catch (const AuthException &) {
        return false;
    } catch (const TimeoutException &) {
        // A timeout is kept apart from a lost connection, because unrefusedFailureMessage() has
        // its own wording for it.
        return false;
    } catch (...) {
        return isUnreachableFailure(error);
    }
}

// Gives a message when the failure lies with the connection or the server, and nullopt when it
// does not, which leaves the wording to the caller. An AuthException with status 500 gives the
// server error text; one with 400 gives nullopt.
std::optional<QString> AuthHelpers::unrefusedFailureMessage(const std::exception_ptr &error)
{
    if (isConnectionFailure(error))
        return connectionFailureMessage();
    std::optional<int> status;
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return AppStrings::of().serverSlow();
    } catch (const AuthException &e) {
        status = e.statusCode();
    } catch (const BackendException &e) {
        // Failures of other kinds leave the status empty and so end in nullopt.
        status = e.httpStatus();
    } catch (...) {
    }
    if (status && *status >= 500 && *status <= 599)
        return AppStrings::of().serverError();
    return std::nullopt;
}

// The ids are taken by value so they stay valid while the coroutine is suspended.
QCoro::Task<bool> AuthHelpers::administers(QString userId, QString centerId)
{
    // Both conditions must hold for the same row, so a centre that exists but has another
    // administrator gives false. Only the id is selected, since all that counts is whether a row
    // came back. Exceptions are not caught here and reach the caller.
    const std::optional<QJsonObject> row = co_await SupabaseClientManager::client()
                                               .from(QStringLiteral("centers"))
                                               .select(QStringLiteral("id"))
                                               .eq(QStringLiteral("id"), centerId)
                                               .eq(QStringLiteral("admin_user_id"), userId)
                                               .maybeSingle();
    co_return row.has_value();
}
