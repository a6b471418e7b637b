#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// The failures that cross layers. The backend client throws kinds derived from the network and
// backend ones here (and its own authentication errors, core/supabase/supabase_exceptions.h); the
// error classifier tells them apart by type. Timeouts use
// TimeoutException from platform/async.h. Every what() is the text a user or a log may show.

// The request never got an answer: host lookup failed, connection refused or dropped, no route.
class NetworkException : public std::runtime_error
{
public:
    explicit NetworkException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The backend answered a table, procedure or server-function request with an error body
// ({"code","message","details","hint"}).
class BackendException : public std::runtime_error
{
public:
    explicit BackendException(const QString &message, QString code = {}, int httpStatus = 0,
        QString details = {}, QString hint = {})
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_code(std::move(code))
        , m_details(std::move(details))
        , m_hint(std::move(hint))
        , m_httpStatus(httpStatus)
    {
    }

    const QString &message() const { return m_message; }
    // The server's error code ("23505", "PGRST116"); empty when the answer carried none.
    const QString &code() const { return m_code; }
    const QString &details() const { return m_details; }
    const QString &hint() const { return m_hint; }
    int httpStatus() const { return m_httpStatus; }

protected:
    // For kinds whose text form differs from the bare message.
    BackendException(
        const std::string &what, QString message, QString code, int httpStatus, QString details, QString hint)
        : std::runtime_error(what)
        , m_message(std::move(message))
        , m_code(std::move(code))
        , m_details(std::move(details))
        , m_hint(std::move(hint))
        , m_httpStatus(httpStatus)
    {
    }

private:
    QString m_message;
    QString m_code;
    QString m_details;
    QString m_hint;
    int m_httpStatus;
};

// An operation called when the object's state does not allow it.
class StateError : public std::logic_error
{
public:
    explicit StateError(const QString &message)
        : std::logic_error(message.toStdString())
    {
    }
};

// Text that should have parsed (a date, a number, JSON) did not.
class FormatException : public std::runtime_error
{
public:
    explicit FormatException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The text form of any thrown value: what() of a standard exception, the text itself when a
// text was thrown, "null" for no error at all.
QString errorText(const std::exception_ptr &error);
