#pragma once

#include <QFrame>

#include "features/support/domain/support_ticket.h"

// One message of a conversation. The user's own sit blue at the right edge; everyone else's sit
// at the left edge under a name line ("الدعم الفني" for the support team). Right and left are
// the window's own, whatever the language.
class MessageBubble final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBubble)
public:
    MessageBubble(const TicketMessage &message, bool isOwn, QWidget *parent = nullptr);

    bool isOwn() const { return m_isOwn; }

private:
    bool m_isOwn;
};
