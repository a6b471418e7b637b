#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One of the signed-in user's notifications as the backend lists it; the backend prepares the
// texts (the age among them). The row as received is kept beside the fields read from it, so that
// the cache holds what the backend sent.
struct NotificationItem
{
    QString id;
    QString title;
    QString body;
    QString type = QStringLiteral("info");
    QString priority = QStringLiteral("normal");
    // None when the row does not say: shown as unread, but neither counted nor marked.
    std::optional<bool> isRead;
    QString timeAgo;
    // The screen path in the row's data; empty when none.
    QString route;
    QJsonObject row;

    static NotificationItem fromRow(const QJsonObject &row);
    bool isUnread() const { return isRead == false; }
    bool isCritical() const { return priority == u"critical"; }
    // The same notification with is_read true, in the fields and in the row.
    NotificationItem markedRead() const;

    bool operator==(const NotificationItem &other) const = default;
};
