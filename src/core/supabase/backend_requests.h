#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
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

// Every row of `read`, ordered by id, in requests of `pageSize` rows until a short one, so that a
// read is never cut off at the backend's largest answer: the pages as read, empty ones left out.
QCoro::Task<QList<QJsonArray>> pagesOf(PostgrestBuilder read, int pageSize);

// The rows of `read` whose `column` holds one of `values`: one request per piece of at most
// inListPieceSize values (with a `pageSize`, each piece read through pagesOf), sent one after the
// other, their rows joined in order. A piece that fails fails the whole read. No values: no
// request and no rows.
QCoro::Task<QJsonArray> rowsWhereIn(
    PostgrestBuilder read, QString column, QStringList values, int pageSize = 0);

// The distinct texts under `key` in row order, for an id list; rows without a text are passed over.
QStringList distinctTexts(const QJsonArray &rows, const QString &key);

// The first of the values that is present (neither missing nor null); null when none is.
QJsonValue firstPresent(std::initializer_list<QJsonValue> values);

// The text of the exception being handled.
QString currentError();

} // namespace BackendRequests
