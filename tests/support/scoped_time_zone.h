#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Runs a test in a fixed local zone while alive, e.g. "EET-2" (UTC+2 all year) or "EST5" (UTC-5),
// so that a date near midnight shows whether anything went through UTC.
class ScopedTimeZone final
{
public:
    explicit ScopedTimeZone(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
