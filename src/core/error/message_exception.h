#pragma once

#include <QString>

#include <stdexcept>

// A failure the program raises itself with a message for the user ("Updating prices is only
// available online"). Its text form is "Exception: " followed by the message: screens that put the
// failure after their own words show "خطأ: Exception: ...".
class MessageException : public std::runtime_error
{
public:
    explicit MessageException(const QString &message)
        : std::runtime_error((QStringLiteral("Exception: ") + message).toStdString())
        , m_message(message)
    {
    }

    // The message alone.
    const QString &message() const { return m_message; }

protected:
    // For kinds whose text form is not the usual one.
    MessageException(const QString &message, const QString &text)
        : std::runtime_error(text.toStdString())
        , m_message(message)
    {
    }

private:
    QString m_message;
};
