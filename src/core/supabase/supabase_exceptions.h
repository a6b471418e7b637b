#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "platform/async.h" // TimeoutException: a request that ran past its time limit

// Failures of the backend client. Each carries what the server said; what() is the text form that
// callers put after their own words ("فشل في جلب الطالب: " + what()) and that the error classifier
// and the connectivity monitor search for words such as "SocketException" or "Connection refused".
// None of them ever holds a token, a password or the project key.

// The backend client was used before SupabaseClientManager::initialize succeeded.
class SupabaseNotInitializedException : public std::runtime_error
{
public:
    SupabaseNotInitializedException();
};

// An error answer of the REST interface: {"code","message","details","hint"}.
class PostgrestException : public BackendException
{
public:
    PostgrestException(
        QString message, QString code, QString details = {}, QString hint = {}, int statusCode = 0);

    int statusCode() const { return httpStatus(); }
};

// An error of the authentication service: its HTTP status (none when no answer came), its error code
// ("invalid_credentials", "refresh_token_not_found"...) and its message ("Invalid login credentials").
class AuthException : public std::runtime_error
{
public:
    AuthException(QString message, std::optional<int> statusCode = std::nullopt, QString code = {});

    const QString &message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    const QString &code() const { return m_code; }

    // True when the refresh token is missing, invalid or already used: the session cannot go on
    // and the user has to sign in again.
    bool isRefreshTokenFailure() const;
    static bool isRefreshTokenFailure(const std::exception &error);

protected:
    AuthException(std::string what, QString message, std::optional<int> statusCode, QString code);

private:
    QString m_message;
    std::optional<int> m_statusCode;
    QString m_code;
};

// An authentication request that failed on the network (or met an overloaded server) and may be
// tried again later; the session stays as it was.
class AuthRetryableFetchException : public AuthException
{
public:
    explicit AuthRetryableFetchException(QString message, std::optional<int> statusCode = std::nullopt);
};

// No HTTP answer at all: refused connection, unknown host, dropped connection, failed TLS handshake.
// The text reads like the platform's socket errors ("SocketException: Connection refused").
// `requestLeft` is false only when the request surely never reached the backend (no connection
// was made); a connection that dropped after the request was written may have left work done.
class SupabaseNetworkException : public NetworkException
{
public:
    explicit SupabaseNetworkException(const QString &text, bool requestLeft = true);

    bool requestLeft() const { return m_requestLeft; }

private:
    bool m_requestLeft;
};

// A server function answered with an error status.
class FunctionException : public std::runtime_error
{
public:
    FunctionException(int status, QString details, QString reasonPhrase = {});

    int status() const { return m_status; }
    const QString &details() const { return m_details; }
    const QString &reasonPhrase() const { return m_reasonPhrase; }

private:
    int m_status;
    QString m_details;
    QString m_reasonPhrase;
};
