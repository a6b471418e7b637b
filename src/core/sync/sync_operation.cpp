/*
 * Builds queued changes, copies them with a new status, and converts them to JSON and back. Small
 * tables pair enum values with their names, and those for type, status and priority serve both
 * directions, so toJson writes the same names that fromJson looks up. A change starts in
 * pending(), with data in the form recordData() makes, moves on through copyWith(), and is rebuilt
 * by fromJson(), which gives nothing when a field it insists on cannot be read.
 */
#include "core/sync/sync_operation.h"

#include <QJsonValue>

#include <array>
#include <utility>

#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/ids.h"

namespace {

// These names end up in the JSON of an operation, so renaming one makes fromJson reject whatever
// was written under the old name.
constexpr std::array<std::pair<SyncOperationType, const char *>, 3> typeNames = { {
    { SyncOperationType::Create, "create" },
    { SyncOperationType::Update, "update" },
    { SyncOperationType::Delete, "delete" },
} };

constexpr std::array<std::pair<SyncOperationStatus, const char *>, 4> operationStatusNames = { {
    { SyncOperationStatus::Pending, "pending" },
    { SyncOperationStatus::InProgress, "inProgress" },
    { SyncOperationStatus::Completed, "completed" },
    { SyncOperationStatus::Failed, "failed" },
} };

// With this single entry, any other priority name in the JSON makes fromJson reject the whole
// operation.
constexpr std::array<std::pair<SyncPriority, const char *>, 1> priorityNames = { {
    { SyncPriority::Normal, "normal" },
} };

constexpr std::array<std::pair<SyncStatus, const char *>, 4> engineStatusNames = { {
    { SyncStatus::Idle, "idle" },
    { SyncStatus::Syncing, "syncing" },
    { SyncStatus::Success, "success" },
    { SyncStatus::Failed, "failed" },
} };

template<typename Enum, std::size_t N>
QString nameIn(const std::array<std::pair<Enum, const char *>, N> &names, Enum value)
{
    for (const auto &[candidate, name] : names) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    // A value without an entry gives an empty string, which valueIn would not find again, so a new
    // enum value needs its line in the table.
    return {};
}

template<typename Enum, std::size_t N>
std::optional<Enum> valueIn(const std::array<std::pair<Enum, const char *>, N> &names, const QJsonValue &json)
{
    // A missing or non-string value becomes an empty text here, which matches no name and so ends
    // as none.
    const QString text = json.toString();
    for (const auto &[candidate, name] : names) {
        if (text == QLatin1String(name))
            return candidate;
    }
    return std::nullopt;
}

// Missing, null, non-string and unparsable times all come back as none. The caller decides what
// that means: fromJson requires createdAt but accepts the other two times as absent.
std::optional<QDateTime> fromIsoText(const QJsonValue &json)
{
    if (!json.isString())
        return std::nullopt;
    const auto time = WireFormats::parseIsoDateTime(json.toString());
    if (!time)
        return std::nullopt;
    // The instant stays the same; only its expression changes to this machine's time zone.
    return time->toLocalTime();
}

// An absent time is written as an explicit null, so the key is present in the JSON either way, and
// fromIsoText reads the null back as none.
QJsonValue optionalTime(const std::optional<QDateTime> &time)
{
    return time ? QJsonValue(WireFormats::isoDateTime(*time)) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString nameOf(SyncOperationType type)
{
    return nameIn(typeNames, type);
}

QString nameOf(SyncOperationStatus status)
{
    return nameIn(operationStatusNames, status);
}

QString nameOf(SyncPriority priority)
{
    return nameIn(priorityNames, priority);
}

QString nameOf(SyncStatus status)
{
    return nameIn(engineStatusNames, status);
}

QString textOf(SyncOperationType type)
{
    return QStringLiteral("SyncOperationType.") + nameOf(type);
}

QString textOf(SyncOperationStatus status)
{
    return QStringLiteral("SyncOperationStatus.") + nameOf(status);
}

QString textOf(SyncPriority priority)
{
    return QStringLiteral("SyncPriority.") + nameOf(priority);
}

QString textOf(SyncStatus status)
{
    return QStringLiteral("SyncStatus.") + nameOf(status);
}

// Fields not set here keep the struct's defaults: pending status, normal priority, zero retries,
// and no attempt, completion or error.
SyncOperation SyncOperation::pending(
    SyncOperationType type, QString tableName, QString recordId, QJsonObject data)
{
    SyncOperation operation;
    operation.id = Ids::newUuid();
    operation.type = type;
    operation.tableName = std::move(tableName);
    operation.recordId = std::move(recordId);
    operation.data = std::move(data);
    operation.createdAt = Clock::instance().now();
    return operation;
}

QJsonObject SyncOperation::recordData(const QString &recordId, const std::optional<QJsonObject> &record)
{
    QJsonObject data { { QStringLiteral("id"), recordId } };
    // Without a record the key is left out rather than set to null; QueuedRecord::newestRecord
    // skips both forms.
    if (record)
        data.insert(QStringLiteral("record"), *record);
    return data;
}

// Only changes that carry a value are written, so a copy can replace a field but not clear it. An
// operation with retryCount 2 and an error text, copied to pending with only retryCount 3 given,
// ends with 3 and still holds the old error text.
SyncOperation SyncOperation::copyWith(SyncOperationStatus newStatus, SyncOperationChanges changes) const
{
    SyncOperation copy = *this;
    copy.status = newStatus;
    copy.priority = SyncPriority::Normal;
    if (changes.completedAt)
        copy.completedAt = changes.completedAt;
    if (changes.errorMessage)
        copy.errorMessage = changes.errorMessage;
    if (changes.lastAttemptedAt)
        copy.lastAttemptedAt = changes.lastAttemptedAt;
    if (changes.retryCount)
        copy.retryCount = *changes.retryCount;
    return copy;
}

QJsonObject SyncOperation::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("type"), nameOf(type) },
        { QStringLiteral("tableName"), tableName },
        { QStringLiteral("recordId"), recordId },
        { QStringLiteral("data"), data },
        { QStringLiteral("priority"), nameOf(priority) },
        { QStringLiteral("status"), nameOf(status) },
        { QStringLiteral("retryCount"), retryCount },
        { QStringLiteral("createdAt"), WireFormats::isoDateTime(createdAt) },
        { QStringLiteral("lastAttemptedAt"), optionalTime(lastAttemptedAt) },
        { QStringLiteral("completedAt"), optionalTime(completedAt) },
        { QStringLiteral("errorMessage"),
            errorMessage ? QJsonValue(*errorMessage) : QJsonValue(QJsonValue::Null) },
    };
}

std::optional<SyncOperation> SyncOperation::fromJson(const QJsonObject &json)
{
    const auto type = valueIn(typeNames, json.value(QStringLiteral("type")));
    const auto priority = valueIn(priorityNames, json.value(QStringLiteral("priority")));
    const auto status = valueIn(operationStatusNames, json.value(QStringLiteral("status")));
    const auto createdAt = fromIsoText(json.value(QStringLiteral("createdAt")));
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue tableName = json.value(QStringLiteral("tableName"));
    const QJsonValue recordId = json.value(QStringLiteral("recordId"));
    const QJsonValue retryCount = json.value(QStringLiteral("retryCount"));
    // These eight fields are required, and one bad field drops the operation as a whole instead of
    // filling in a default.
    if (!type || !priority || !status || !createdAt || !id.isString() || !tableName.isString()
        || !recordId.isString() || !retryCount.isDouble())
        return std::nullopt;

    SyncOperation operation;
    operation.id = id.toString();
    operation.type = *type;
    operation.tableName = tableName.toString();
    operation.recordId = recordId.toString();
    // Data is not among the required fields: when it is missing or not a map, it becomes an empty
    // object and the operation is still accepted.
    operation.data = json.value(QStringLiteral("data")).toObject();
    operation.priority = *priority;
    operation.status = *status;
    // A number that is not whole, such as 2.5, passes the check above but is read as 0 by toInt.
    operation.retryCount = retryCount.toInt();
    operation.createdAt = *createdAt;
    operation.lastAttemptedAt = fromIsoText(json.value(QStringLiteral("lastAttemptedAt")));
    operation.completedAt = fromIsoText(json.value(QStringLiteral("completedAt")));
    const QJsonValue errorMessage = json.value(QStringLiteral("errorMessage"));
    // A null, as toJson writes for no error, leaves the field absent, which keeps it distinct from
    // an empty error text.
    if (errorMessage.isString())
        operation.errorMessage = errorMessage.toString();
    return operation;
}
