/*
 * Turns a backend row into a typed item, leniently: a missing or mistyped value falls back to a
 * default instead of failing.
 */
#include "features/notifications/data/notification_item.h"

namespace {

QString textOr(const QJsonObject &row, const char *key, const QString &absent = {})
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : absent;
}

} // namespace

NotificationItem NotificationItem::fromRow(const QJsonObject &row)
{
    NotificationItem item;
    const QJsonValue id = row.value(QStringLiteral("id"));
    // Accepts a number or a string: 42 and "42" both give "42".
    item.id = id.isDouble() ? QString::number(id.toInteger()) : id.toString();
    item.title = textOr(row, "title");
    item.body = textOr(row, "body");
    item.type = textOr(row, "type", item.type);
    item.priority = textOr(row, "priority", item.priority);
    const QJsonValue isRead = row.value(QStringLiteral("is_read"));
    // Anything but a boolean leaves isRead as none.
    if (isRead.isBool())
        item.isRead = isRead.toBool();
    item.timeAgo = textOr(row, "time_ago");
    // A missing "data" becomes an empty object, so the route is empty.
    item.route = textOr(row.value(QStringLiteral("data")).toObject(), "route");
    item.row = row;
    return item;
}

NotificationItem NotificationItem::markedRead() const
{
    NotificationItem read = *this;
    read.isRead = true;
    read.row.insert(QStringLiteral("is_read"), true);
    return read;
}
