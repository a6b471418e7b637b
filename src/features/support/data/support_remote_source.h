#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The support feature's gateway to the backend: the centre's tickets, a ticket's conversation
// (procedure "get_ticket_details"), replies (rows of support_messages) and new tickets (procedure
// "open_support_ticket"). Holds no state. Failures of the last three read as messages
// ("Exception: " and the message) that name the operation and carry the cause's text.
class SupportRemoteSource final
{
public:
    // The centre's ticket rows, newest first; [] when no centre is known.
    QCoro::Task<QJsonArray> getCenterTickets();
    // The first row the procedure answers: the ticket's fields and its "messages".
    QCoro::Task<QJsonObject> getTicketDetails(QString ticketId);
    QCoro::Task<> addTicketReply(QString message, QString ticketId);
    // The new ticket's id.
    QCoro::Task<QString> openSupportTicket(
        QString category, QString description, QString priority, QString subject);
};
