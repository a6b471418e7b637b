/*
 * Counts a roster's students by status and remembers the figures in a map that lives as long as
 * the process. A lookup answers only while the stored text equals the one the figures were counted
 * from.
 */
#include "features/students/data/kept_roster_counts.h"

#include <QHash>

#include "core/utils/enum_names.h"
#include "shared/models/models.h"

namespace {

struct Counted
{
    QString text;
    RosterCounts counts;
};

// The last text counted under each key: one per centre this machine has shown.
QHash<QString, Counted> &counted()
{
    static QHash<QString, Counted> byKey;
    return byKey;
}

} // namespace

std::optional<RosterCounts> KeptRosterCounts::find(const QString &key, const QString &text)
{
    const auto found = counted().constFind(key);
    if (found == counted().cend() || found->text != text)
        return std::nullopt;
    return found->counts;
}

void KeptRosterCounts::keep(const QString &key, const QString &text, RosterCounts counts)
{
    counted().insert(key, Counted { text, counts });
}

RosterCounts KeptRosterCounts::count(const QList<QJsonObject> &entries)
{
    const QString active = enumName(StudentStatus::active);
    const QString overdue = enumName(StudentStatus::overdue);
    RosterCounts counts { .total = int(entries.size()) };
    for (const QJsonObject &entry : entries) {
        const QString status = entry.value(QStringLiteral("status")).toString();
        // An overdue student is not counted as active, and any other known status adds to the
        // total alone: one overdue, two active and one entry without a status give total 4, active
        // 3, overdue 1.
        if (status == overdue)
            ++counts.overdue;
        else if (status == active || !enumFromName<StudentStatus>(status))
            ++counts.active;
    }
    return counts;
}
