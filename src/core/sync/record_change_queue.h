#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

enum class SyncOperationType;

// Hands a change of one record that the backend has not taken to the sync engine registered in the
// service locator, with SyncOperation::recordData(recordId, record) as its data, and prints
// "🔄 [<tag>] Queued SyncOperationType.<type> operation for <entity> (<recordId>)". Without a
// registered engine nothing is queued and nothing is printed.
void queueRecordChange(const QString &tag, SyncOperationType type, const QString &entity, const QString &recordId,
                       const std::optional<QJsonObject> &record = std::nullopt);
