#pragma once

#include <QJsonObject>
#include <QString>

class FakeBackend;

// The backend's side of support tickets: the tables support_tickets and support_messages, and the
// procedures "open_support_ticket" (a new open ticket of the given centre, its description as
// the first message of the caller; answers the new id) and "get_ticket_details" (a list of one
// row: the ticket and its "messages", oldest first, each with its sender's name from the users
// table; an empty list for an unknown id).
namespace FakeSupport {

void install(FakeBackend &fake);

// A message of `ticketId`; gives the stored row.
QJsonObject addMessage(FakeBackend &fake, const QString &ticketId, const QString &senderId,
    const QString &text, bool isAdminReply, const QString &createdAt);

} // namespace FakeSupport
