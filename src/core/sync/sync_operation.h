#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The kind of one queued change.
enum class SyncOperationType {
    Create,
    Update,
    Delete,
};

// Where one queued change stands.
enum class SyncOperationStatus {
    Pending,
    InProgress,
    Completed,
    Failed,
};

enum class SyncPriority {
    Normal,
};

// Where the synchronisation engine as a whole stands.
enum class SyncStatus {
    Idle,
    Syncing,
    Success,
    Failed,
};

// A value's own name ("create", "inProgress") and its text form as console lines print it
// ("SyncOperationType.create").
QString nameOf(SyncOperationType type);
QString nameOf(SyncOperationStatus status);
QString nameOf(SyncPriority priority);
QString nameOf(SyncStatus status);
QString textOf(SyncOperationType type);
QString textOf(SyncOperationStatus status);
QString textOf(SyncPriority priority);
QString textOf(SyncStatus status);

// The fields SyncOperation::copyWith may change besides the status; an absent one keeps its value.
struct SyncOperationChanges
{
    std::optional<QDateTime> completedAt = std::nullopt;
    std::optional<QString> errorMessage = std::nullopt;
    std::optional<QDateTime> lastAttemptedAt = std::nullopt;
    std::optional<int> retryCount = std::nullopt;
};

// One change to local data that the backend has not taken yet. `data` holds "id" (the record id)
// and, for a create or an update, "record": the record as its area caches it. The engine sends the
// columns of the current local row by recordId and takes from the newest waiting "record" of the
// same record whatever the row does not keep; entities without a local row (memberships,
// transfers, expenses) are sent from "record" alone.
struct SyncOperation
{
    QString id;
    SyncOperationType type = SyncOperationType::Create;
    QString tableName;
    QString recordId;
    QJsonObject data;
    SyncPriority priority = SyncPriority::Normal;
    SyncOperationStatus status = SyncOperationStatus::Pending;
    int retryCount = 0;
    QDateTime createdAt;
    std::optional<QDateTime> lastAttemptedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> errorMessage;

    // A new pending operation with a fresh id, created now. Repositories pass recordData() as `data`.
    static SyncOperation pending(
        SyncOperationType type, QString tableName, QString recordId, QJsonObject data);

    // The data of a queued record change: {"id": id, "record": record} for a create or an update,
    // with the record as the area caches it, and {"id": id} for a delete. The push sends the local
    // row's columns and takes from "record" whatever the row does not keep.
    static QJsonObject recordData(
        const QString &recordId, const std::optional<QJsonObject> &record = std::nullopt);

    // A copy with the new status and the given changes; the priority goes back to normal.
    SyncOperation copyWith(SyncOperationStatus newStatus, SyncOperationChanges changes = {}) const;

    QJsonObject toJson() const;
    // None when a field is missing or not readable.
    static std::optional<SyncOperation> fromJson(const QJsonObject &json);

    bool operator==(const SyncOperation &other) const = default;
};
