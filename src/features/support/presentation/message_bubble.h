#pragma once

#include <QFrame>

#include "features/support/domain/support_ticket.h"

class QLabel;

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
    // As wide as its text needs, at most `maxWidth`, and as tall as the wrapped text needs.
    void fitTo(int maxWidth);

private:
    void applyTheme();

    bool m_isOwn;
    bool m_isAdminReply;
    QLabel *m_sender = nullptr;
    QLabel *m_body = nullptr;
    QLabel *m_time = nullptr;
};
