/*
 * Builds the texts and fields of the backend client's failures. Where a failure carries parts of
 * an answer, what() is formatted once in the constructor, with null written for an empty code or
 * absent status, while the fields keep the raw values. isRefreshTokenFailure() decides by those
 * fields, not by the formatted text.
 */
#include "core/supabase/supabase_exceptions.h"

namespace {

QString orNull(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("null") : text;
}

QString statusText(std::optional<int> status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}

std::string postgrestText(
    const QString &message, const QString &code, const QString &details, const QString &hint)
{
    // One arg() call with all four texts fills the markers in a single pass: a server message that
    // itself contains %2 stays as written, where chained calls would fill it in.
    return QStringLiteral("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
        .arg(message, orNull(code), orNull(details), orNull(hint))
        .toStdString();
}

std::string authText(const QString &message, std::optional<int> status, const QString &code)
{
    return QStringLiteral("AuthException(message: %1, statusCode: %2, code: %3)")
        .arg(message, statusText(status), orNull(code))
        .toStdString();
}

} // namespace

SupabaseNotInitializedException::SupabaseNotInitializedException()
    : std::runtime_error("❌ Supabase not initialized. Call SupabaseClientManager.initialize() first.")
{
}

// The strings are passed on as copies because the same call also reads them for the text.
// Arguments are evaluated in no fixed order, so a std::move here could empty one before
// postgrestText() reads it.
PostgrestException::PostgrestException(
    QString message, QString code, QString details, QString hint, int statusCode)
    : BackendException(postgrestText(message, code, details, hint), message, code, statusCode, details, hint)
{
}

AuthException::AuthException(QString message, std::optional<int> statusCode, QString code)
    : AuthException(authText(message, statusCode, code), message, statusCode, code)
{
}

// Lets a derived kind bring its own what() while message, status and code are stored in the same
// way.
AuthException::AuthException(std::string what, QString message, std::optional<int> statusCode, QString code)
    : std::runtime_error(std::move(what))
    , m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_code(std::move(code))
{
}

bool AuthException::isRefreshTokenFailure() const
{
    if (m_code == QLatin1String("refresh_token_not_found")
        || m_code == QLatin1String("refresh_token_already_used"))
        return true;
    // Reached when the code settles nothing, for example when it is empty. The search is
    // case-sensitive.
    return m_message.contains(QLatin1String("Invalid Refresh Token"))
        || m_message.contains(QLatin1String("Refresh Token Not Found"))
        || m_message.contains(QLatin1String("Already Used"));
}

bool AuthException::isRefreshTokenFailure(const std::exception &error)
{
    // Has to come before the cast below: a retryable failure is an AuthException too, and its
    // message alone could otherwise make it count as a lost session.
    if (dynamic_cast<const AuthRetryableFetchException *>(&error))
        return false;
    const auto *auth = dynamic_cast<const AuthException *>(&error);
    return auth && auth->isRefreshTokenFailure();
}

AuthRetryableFetchException::AuthRetryableFetchException(QString message, std::optional<int> statusCode)
    : AuthException(QStringLiteral("AuthRetryableFetchException(message: %1, statusCode: %2)")
                        .arg(message, statusText(statusCode))
                        .toStdString(),
        message, statusCode, QString())
{
}

SupabaseNetworkException::SupabaseNetworkException(const QString &text, bool requestLeft)
    : NetworkException(text)
    , m_requestLeft(requestLeft)
{
}

// The base class is initialised before the members, so the text is complete before details and
// reasonPhrase are moved away.
FunctionException::FunctionException(int status, QString details, QString reasonPhrase)
    : std::runtime_error(QStringLiteral("FunctionException(status: %1, details: %2, reasonPhrase: %3)")
                             .arg(QString::number(status), orNull(details), orNull(reasonPhrase))
                             .toStdString())
    , m_status(status)
    , m_details(std::move(details))
    , m_reasonPhrase(std::move(reasonPhrase))
{
}
