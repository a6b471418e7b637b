/*
 * Turns backend JSON rows into the support value types. A field that is missing or of the wrong
 * type becomes a default, so a bad row yields a poorer value instead of an error.
 */
#include "features/support/domain/support_ticket.h"

#include <QJsonArray>

#include "core/utils/wire_formats.h"

namespace {

// Only a missing or non-string value gives `absent`. An empty string counts as present, so a
// status of "" stays "" and does not become "open", and an id sent as a number reads as empty.
QString textOr(const QJsonObject &row, const char *key, const QString &absent = {})
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : absent;
}

std::optional<QDateTime> dateOf(const QJsonObject &row)
{
    const QJsonValue value = row.value(QLatin1String("created_at"));
    return value.isString() ? WireFormats::parseIsoDateTime(value.toString()) : std::nullopt;
}

} // namespace

SupportTicket SupportTicket::fromRow(const QJsonObject &row)
{
    return { textOr(row, "id"), textOr(row, "subject"), textOr(row, "status", QStringLiteral("open")),
        textOr(row, "priority", QStringLiteral("medium")), dateOf(row) };
}

TicketMessage TicketMessage::fromRow(const QJsonObject &row)
{
    return { textOr(row, "sender_id"), textOr(row, "sender_name"), textOr(row, "message"),
        row.value(QLatin1String("is_admin_reply")).toBool(), dateOf(row) };
}

TicketDetails TicketDetails::fromRow(const QJsonObject &row)
{
    // Unlike the list's row, a missing status stays empty here.
    TicketDetails details { textOr(row, "id"), textOr(row, "subject"), textOr(row, "status"), {} };
    // Without an array under "messages" the loop has nothing to run over and the conversation is
    // empty.
    for (const QJsonValue &message : row.value(QLatin1String("messages")).toArray())
        details.messages.append(TicketMessage::fromRow(message.toObject()));
    return details;
}
