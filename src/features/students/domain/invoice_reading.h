#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json_read.h"

// Lenient readers of the invoice, balance and payment maps the backend gives: a missing value is
// 0, an empty text or an empty list, and numbers may arrive whole or with decimals.
namespace InvoiceReading {

inline double number(const QJsonObject &map, const QString &key)
{
    return JsonRead::number(JsonRead::field(map, key));
}

inline QString text(const QJsonObject &map, const QString &key, const QString &fallback = {})
{
    const JsonRead::Field field = JsonRead::field(map, key);
    return field.isPresent() ? JsonRead::textOf(field.value) : fallback;
}

inline QList<QJsonObject> maps(const QJsonObject &map, const QString &key)
{
    QList<QJsonObject> list;
    for (const QJsonValue &entry : map.value(key).toArray()) {
        if (entry.isObject())
            list.append(entry.toObject());
    }
    return list;
}

// The invoice's "invoice_id", the id every change of the invoice is made with.
inline std::optional<QString> invoiceId(const QJsonObject &invoice)
{
    const QString id = text(invoice, QStringLiteral("invoice_id"));
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

} // namespace InvoiceReading
