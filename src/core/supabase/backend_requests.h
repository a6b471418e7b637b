#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

#include "core/supabase/postgrest_builder.h"

// Small pieces the data layers' remote sources share.
namespace BackendRequests {

// A request to `table` (or the remote procedure `function`) through the process's backend client,
// which must be initialised. The request holds what it needs by value, so nothing refers to the
// client while it is awaited.
PostgrestBuilder from(const QString &table);
PostgrestBuilder rpc(const QString &function, const QJsonObject &params);

// The most ids one `in` list carries: a longer list makes an address that gateways refuse.
inline constexpr qsizetype idsPerRequest = 100;

// The rows that `read` asks for, in pieces of at most idsPerRequest of `ids`, joined in the order of
// the pieces. Every piece is sent before the first answer is awaited; the first piece that fails
// fails the whole read. No ids give no rows without a request.
QCoro::Task<QJsonArray> rowsInPieces(const QStringList &ids,
                                     const std::function<PostgrestBuilder(const QStringList &piece)> &read);

// The first of the values that is present (neither missing nor null); null when none is.
QJsonValue firstPresent(std::initializer_list<QJsonValue> values);

// The text of the exception being handled.
QString currentError();

} // namespace BackendRequests
