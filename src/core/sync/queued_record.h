#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class SyncQueue;
struct SyncOperation;

// An operation the queue runner has no executor for; it stays queued and is not tried again
// within the pass.
class UnsupportedOperation final : public std::runtime_error
{
public:
    explicit UnsupportedOperation(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// What the repositories queued about one record.
namespace QueuedRecord {

// The "record" of the newest create or update waiting for the same record (an offline add followed
// by an offline edit sends the edit's fields); none when none carries one. Throws JsonReadError
// when the newest one's "record" is not a map.
std::optional<QJsonObject> newestRecord(
    const SyncQueue &queue, const QString &tableName, const QString &recordId);

// Whether a delete of the record waits in the queue.
bool hasPendingDelete(const SyncQueue &queue, const QStringList &tableNames, const QString &recordId);

} // namespace QueuedRecord
