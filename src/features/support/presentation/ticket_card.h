#pragma once

#include <QFrame>

#include "features/support/domain/support_ticket.h"

// One ticket of the list: its subject with the status chip at the other end, and below them the
// priority and the date it was opened. A click opens the conversation.
class TicketCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TicketCard)
public:
    explicit TicketCard(const SupportTicket &ticket, QWidget *parent = nullptr);

    const QString &ticketId() const { return m_ticketId; }

signals:
    void clicked(const QString &ticketId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_ticketId;
};
