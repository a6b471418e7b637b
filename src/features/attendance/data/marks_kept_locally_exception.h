#pragma once

#include <QString>

#include <stdexcept>

// The backend refused a save of marks that this machine kept and queued for the next sync. Its
// text is the backend's, for the log; what the user reads is the state holder's own words.
class MarksKeptLocallyException final : public std::runtime_error
{
public:
    explicit MarksKeptLocallyException(const QString &reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};
