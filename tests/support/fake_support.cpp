/*
 * Plays the support desk over two tables, support_tickets and support_messages, linked by
 * ticket_id. install sets the column defaults and registers the procedures that open a ticket and
 * read it back with its conversation. addMessage writes straight to the message table, so a later
 * get_ticket_details shows its rows too.
 */
#include "support/fake_support.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>

#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "support/fake_backend.h"

namespace {

// Taken in UTC so that the texts of different moments share one offset and can be sorted as text.
QString now()
{
    return WireFormats::isoDateTime(Clock::instance().now().toUTC());
}

// The name goes into the copy that is returned, not into the stored message. Without a user or a
// textual full_name the message has no sender_name.
QJsonObject messageWithSender(FakeBackend &fake, QJsonObject message)
{
    const std::optional<QJsonObject> user = fake.table("users").find("id", message.value("sender_id"));
    if (user && user->value("full_name").isString())
        message.insert("sender_name", user->value("full_name"));
    return message;
}

} // namespace

void FakeSupport::install(FakeBackend &fake)
{
    // Given as a function, since a plain value would be fixed at the moment of install.
    fake.table("support_tickets").setDefault("created_at", [] { return QJsonValue(now()); });
    fake.table("support_tickets").setDefault("status", "open");
    fake.table("support_messages").setDefault("created_at", [] { return QJsonValue(now()); });
    fake.table("support_messages").setDefault("is_admin_reply", false);
    fake.registerProcedure("open_support_ticket", [&fake](const FakeCall &call) -> FakeReply {
        const QJsonObject &p = call.params;
        const QJsonObject ticket
            = fake.table("support_tickets")
                  .insert(QJsonObject { { "center_id", p.value("p_center_id") },
                      { "subject", p.value("p_subject") }, { "description", p.value("p_description") },
                      { "priority", p.value("p_priority") }, { "category", p.value("p_category") },
                      { "created_by", call.userId } });
        // The object passed to insert has no id, so it is read from the row that insert returns.
        const QString id = ticket.value("id").toString();
        // The description also becomes the first message of the conversation, sent by the caller;
        // its time and is_admin_reply are left to the defaults.
        fake.table("support_messages")
            .insert(QJsonObject {
                { "ticket_id", id }, { "sender_id", call.userId }, { "message", p.value("p_description") } });
        return FakeReply(id);
    });
    fake.registerProcedure("get_ticket_details", [&fake](const FakeCall &call) -> FakeReply {
        std::optional<QJsonObject> ticket
            = fake.table("support_tickets").find("id", call.params.value("p_ticket_id"));
        if (!ticket)
            return QJsonArray {};
        QList<QJsonObject> messages
            = fake.table("support_messages").findAll("ticket_id", ticket->value("id"));
        // Times are compared as text, and messages with equal times keep the order in which
        // findAll gave them.
        std::stable_sort(messages.begin(), messages.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value("created_at").toString() < b.value("created_at").toString();
        });
        QJsonArray withNames;
        for (const QJsonObject &message : messages)
            withNames.append(messageWithSender(fake, message));
        ticket->insert("messages", withNames);
        return QJsonArray { *ticket };
    });
}

// `createdAt` takes the place of the default time, so a message can be put anywhere in the
// conversation. It should have the same format as the other times, or the text sort misplaces it.
QJsonObject FakeSupport::addMessage(FakeBackend &fake, const QString &ticketId, const QString &senderId,
    const QString &text, bool isAdminReply, const QString &createdAt)
{
    return fake.table("support_messages")
        .insert(QJsonObject { { "ticket_id", ticketId }, { "sender_id", senderId }, { "message", text },
            { "is_admin_reply", isAdminReply }, { "created_at", createdAt } });
}
