#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

// The content of a generated report: named values in the order they were written, since a report
// is read in that order (QVariantMap sorts its keys). A value is a number, a text, null (an invalid
// QVariant), another ReportFields or a QVariantList of them.
class ReportFields final
{
public:
    ReportFields() = default;
    ReportFields(std::initializer_list<std::pair<QString, QVariant>> fields);

    // Appends the field, or replaces its value in place when the key is already there.
    void insert(const QString &key, const QVariant &value);
    bool contains(const QString &key) const;
    // Invalid when absent.
    QVariant value(const QString &key) const;
    // The nested fields under `key`; empty when absent or of another kind.
    ReportFields fields(const QString &key) const;
    QStringList keys() const;
    qsizetype size() const { return m_fields.size(); }
    bool isEmpty() const { return m_fields.isEmpty(); }

    bool operator==(const ReportFields &other) const = default;

private:
    QList<std::pair<QString, QVariant>> m_fields;
};
Q_DECLARE_METATYPE(ReportFields)
