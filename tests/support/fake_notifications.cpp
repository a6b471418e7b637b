/*
 * Serves a user's notifications from the fake backend's table and marks them as read. The three
 * handlers take the caller from the call itself, not from a parameter, and look the table up anew
 * each time, so rows added after registration are seen. Listing filters by user, sorts, cuts to
 * the limit and only then shapes each row for the answer.
 */
#include "support/fake_notifications.h"

#include <QJsonArray>

#include <algorithm>

#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "support/fake_backend.h"

namespace {

const QString table = QStringLiteral("notifications");

// The age as the backend words it.
QString timeAgo(const QJsonValue &createdAt)
{
    const std::optional<QDateTime> at = WireFormats::parseIsoDateTime(createdAt.toString());
    if (!at)
        return {};
    // Whole units only, rounded down: 125 minutes read as 2 hours, 3000 minutes as 2 days. A time
    // ahead of the clock gives less than 1 and is worded as now.
    const qint64 minutes = at->secsTo(Clock::instance().now()) / 60;
    if (minutes < 1)
        return QStringLiteral("الآن");
    if (minutes < 60)
        return QStringLiteral("منذ %1 دقيقة").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("منذ %1 ساعة").arg(minutes / 60);
    return QStringLiteral("منذ %1 يوم").arg(minutes / (24 * 60));
}

QJsonObject itemOf(const QJsonObject &row)
{
    QJsonObject item = row;
    // The payload leaves under its new name only when it is an object; any other kind is dropped.
    // The stored row is not touched, as item is a copy.
    item.remove(QStringLiteral("data_payload"));
    if (row.value(QStringLiteral("data_payload")).isObject())
        item.insert(QStringLiteral("data"), row.value(QStringLiteral("data_payload")));
    item.insert(QStringLiteral("time_ago"), timeAgo(row.value(QStringLiteral("created_at"))));
    return item;
}

} // namespace

void FakeNotifications::registerProcedures(FakeBackend &fake)
{
    fake.table(table);
    fake.registerProcedure(
        QStringLiteral("get_my_notifications"), [&fake](const FakeCall &call) -> FakeReply {
            if (call.userId.isEmpty())
                return QJsonValue(QJsonArray());
            QList<QJsonObject> rows = fake.table(table).findAll(QStringLiteral("user_id"), call.userId);
            // The times are compared as text, which follows real time only while the rows write
            // them in one format and zone. Rows with equal times keep their table order.
            std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return a.value(QStringLiteral("created_at")).toString()
                    > b.value(QStringLiteral("created_at")).toString();
            });
            // Without a numeric p_limit the list stops at 50. The cut has to follow the sort, or
            // it would keep the first rows of the table instead of the newest.
            const int limit = call.params.value(QStringLiteral("p_limit")).toInt(50);
            QJsonArray items;
            for (const QJsonObject &row : rows.mid(0, limit))
                items.append(itemOf(row));
            return QJsonValue(items);
        });
    fake.registerProcedure(
        QStringLiteral("mark_notification_read"), [&fake](const FakeCall &call) -> FakeReply {
            const QJsonValue id = call.params.value(QStringLiteral("p_notification_id"));
            const std::optional<QJsonObject> row = fake.table(table).find(QStringLiteral("id"), id);
            // Another user's notification stays as it is, and the reply is the same empty one
            // whether a row was marked, foreign or not found.
            if (row && row->value(QStringLiteral("user_id")).toString() == call.userId)
                fake.table(table).update(
                    QStringLiteral("id"), id, QJsonObject { { QStringLiteral("is_read"), true } });
            return FakeReply::empty();
        });
    fake.registerProcedure(
        QStringLiteral("mark_all_notifications_read"), [&fake](const FakeCall &call) -> FakeReply {
            if (!call.userId.isEmpty())
                fake.table(table).update(QStringLiteral("user_id"), call.userId,
                    QJsonObject { { QStringLiteral("is_read"), true } });
            return FakeReply::empty();
        });
}
