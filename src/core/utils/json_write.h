#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

// A written row or cache entry: its fields in the order they were written. Qt's QJsonObject keeps
// its keys sorted, so the order of a row's documented shape lives here; the row converts to a
// QJsonObject wherever one is wanted (the backend client, a cache, a reader).
class JsonFields final
{
public:
    JsonFields() = default;
    JsonFields(std::initializer_list<std::pair<QString, QJsonValue>> fields);

    // Appends the field, or replaces its value in place when the key is already there.
    void insert(const QString &key, const QJsonValue &value);
    bool contains(const QString &key) const;
    // Undefined when absent.
    QJsonValue value(const QString &key) const;
    QStringList keys() const;
    qsizetype size() const { return m_fields.size(); }

    QJsonObject toObject() const;
    operator QJsonObject() const { return toObject(); }

private:
    QList<std::pair<QString, QJsonValue>> m_fields;
};

// Writers of optional values: none becomes JSON null, so the key is written and clears the column.
namespace JsonWrite {

QJsonValue orNull(const std::optional<QString> &value);
QJsonValue orNull(const std::optional<double> &value);
QJsonValue orNull(const std::optional<qint64> &value);

} // namespace JsonWrite
