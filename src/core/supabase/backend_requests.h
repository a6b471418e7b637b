#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>

#include "core/supabase/postgrest_builder.h"

// Small pieces the data layers' remote sources share.
namespace BackendRequests {

// A request to `table` (or the remote procedure `function`) through the process's backend client,
// which must be initialised. The request holds what it needs by value, so nothing refers to the
// client while it is awaited.
PostgrestBuilder from(const QString &table);
PostgrestBuilder rpc(const QString &function, const QJsonObject &params);

// The first of the values that is present (neither missing nor null); null when none is.
QJsonValue firstPresent(std::initializer_list<QJsonValue> values);

// The text of the exception being handled.
QString currentError();

} // namespace BackendRequests
