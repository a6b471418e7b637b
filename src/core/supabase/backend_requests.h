#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>

#include "core/supabase/postgrest_builder.h"

// Small pieces the data layers' remote sources share.
namespace BackendRequests {

// A request to `table` (or the remote procedure `function`) through the process's backend client,
// which must be initialised. The request holds what it needs by value, so nothing refers to the
// client while it is awaited.
PostgrestBuilder from(const QString &table);
PostgrestBuilder rpc(const QString &function, const QJsonObject &params);

// The values of an "in" list go to the backend in pieces of at most this many: the list travels in
// the request's address, and an address holding thousands of ids is refused (414).
inline constexpr qsizetype inListPieceSize = 100;

// The rows of `read` whose `column` holds one of `values`: one request per piece of at most
// inListPieceSize values, sent one after the other, their rows joined in order. A piece that fails
// fails the whole read. No values: no request and no rows.
QCoro::Task<QJsonArray> rowsWhereIn(PostgrestBuilder read, QString column, QStringList values);

// The distinct texts under `key` in row order, for an id list; rows without a text are passed over.
QStringList distinctTexts(const QJsonArray &rows, const QString &key);

// The first of the values that is present (neither missing nor null); null when none is.
QJsonValue firstPresent(std::initializer_list<QJsonValue> values);

// The text of the exception being handled.
QString currentError();

} // namespace BackendRequests
