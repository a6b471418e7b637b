/*
 * Keeps a report's named values in a flat list, so the order of writing survives and a lookup
 * scans from the front. Writes search for the key first, which keeps keys unique and lets readers
 * stop at the first match.
 */
#include "features/reports/bloc/report_fields.h"

#include <algorithm>

ReportFields::ReportFields(std::initializer_list<std::pair<QString, QVariant>> fields)
{
    // Going through insert folds repeated keys: {a, 1}, {b, 2}, {a, 3} ends as a = 3, b = 2.
    for (const auto &[key, value] : fields)
        insert(key, value);
}

void ReportFields::insert(const QString &key, const QVariant &value)
{
    const auto it = std::find_if(
        m_fields.begin(), m_fields.end(), [&](const auto &field) { return field.first == key; });
    if (it != m_fields.end())
        it->second = value;
    else
        m_fields.append({ key, value });
}

bool ReportFields::contains(const QString &key) const
{
    return std::any_of(
        m_fields.cbegin(), m_fields.cend(), [&](const auto &field) { return field.first == key; });
}

QVariant ReportFields::value(const QString &key) const
{
    for (const auto &[name, value] : m_fields) {
        if (name == key)
            return value;
    }
    return {};
}

ReportFields ReportFields::fields(const QString &key) const
{
    const QVariant nested = value(key);
    // The exact type is compared too, since canConvert alone also accepts registered conversions.
    return nested.canConvert<ReportFields>() && nested.metaType() == QMetaType::fromType<ReportFields>()
        ? nested.value<ReportFields>()
        : ReportFields {};
}

QStringList ReportFields::keys() const
{
    QStringList names;
    names.reserve(m_fields.size());
    for (const auto &field : m_fields)
        names.append(field.first);
    return names;
}
