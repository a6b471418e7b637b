#pragma once

#include <QString>

#include "core/error/message_exception.h"
#include "features/updater/domain/entities/update_failure_reason.h"

// A failure of the updater's own work whose reason is known where it happens. The message is the
// detail for the log ("Unsafe path in update archive: ../x"); the reason is what the user reads.
class UpdateException : public MessageException
{
public:
    UpdateException(UpdateFailureReason reason, const QString &message)
        : MessageException(message)
        , m_reason(reason)
    {
    }

    UpdateFailureReason reason() const { return m_reason; }
    // The status of a server that refused the file; 0 for every other reason.
    int serverStatus() const { return m_serverStatus; }

protected:
    // For kinds whose text form is the message itself.
    UpdateException(UpdateFailureReason reason, const QString &message, const QString &text, int serverStatus)
        : MessageException(message, text)
        , m_reason(reason)
        , m_serverStatus(serverStatus)
    {
    }

private:
    UpdateFailureReason m_reason;
    int m_serverStatus = 0;
};
