#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One of the centre's support tickets as the list shows it. A row without a status reads as
// "open", without a priority as "medium"; the subject may be empty.
struct SupportTicket
{
    QString id;
    QString subject;
    QString status;
    QString priority;
    std::optional<QDateTime> createdAt; // none when the row's text is not a date

    static SupportTicket fromRow(const QJsonObject &row);
    bool operator==(const SupportTicket &) const = default;
};

// One message of a ticket's conversation.
struct TicketMessage
{
    QString senderId;
    QString senderName; // may be empty
    QString message;
    bool isAdminReply = false;
    std::optional<QDateTime> createdAt;

    static TicketMessage fromRow(const QJsonObject &row);
    bool operator==(const TicketMessage &) const = default;
};

// A ticket with its conversation, oldest message first as the backend sends them. The status is
// the backend's own value, untranslated.
struct TicketDetails
{
    QString id;
    QString subject;
    QString status;
    QList<TicketMessage> messages;

    static TicketDetails fromRow(const QJsonObject &row);
    bool operator==(const TicketDetails &) const = default;
};
