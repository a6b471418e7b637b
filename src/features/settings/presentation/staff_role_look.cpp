/*
 * Maps role keys and permission areas to an icon, text and colour through two constant tables,
 * each built on the first call of its function and kept afterwards. Both lookups are exact and
 * case-sensitive, and an unknown key yields a fallback look, not an error.
 */
#include "features/settings/presentation/staff_role_look.h"

#include <QHash>

namespace StaffRoleLook {

AppIcon roleIcon(const QString &key)
{
    static const QHash<QString, AppIcon> icons {
        { QStringLiteral("manager"), AppIcon::shield },
        { QStringLiteral("accountant"), AppIcon::money },
        { QStringLiteral("coordinator"), AppIcon::groups },
        { QStringLiteral("reception"), AppIcon::person },
        { QStringLiteral("teacher"), AppIcon::school },
    };
    // "Manager" with a capital is not in the table, so it gets the person icon and not the shield.
    return icons.value(key, AppIcon::person);
}

AreaLook area(const QString &area)
{
    static const QHash<QString, AreaLook> areas {
        { QStringLiteral("students"), { QStringLiteral("الطلاب"), AppIcon::school, QColor(0xFF2196F3) } },
        { QStringLiteral("teachers"), { QStringLiteral("المعلمين"), AppIcon::person, QColor(0xFF9C27B0) } },
        { QStringLiteral("groups"), { QStringLiteral("المجموعات"), AppIcon::groups, QColor(0xFF009688) } },
        { QStringLiteral("attendance"), { QStringLiteral("الحضور"), AppIcon::calendar, QColor(0xFF4CAF50) } },
        { QStringLiteral("payments"), { QStringLiteral("المدفوعات"), AppIcon::money, QColor(0xFFFF9800) } },
        { QStringLiteral("reports"), { QStringLiteral("التقارير"), AppIcon::analytics, QColor(0xFF3F51B5) } },
        { QStringLiteral("settings"),
            { QStringLiteral("الإعدادات"), AppIcon::settings, QColor(0xFF9E9E9E) } },
        // The timetable without the groups: the assistants'.
        { QStringLiteral("schedule"), { QStringLiteral("الجداول"), AppIcon::clock, QColor(0xFF00BCD4) } },
    };
    // The key itself becomes the label: "exams" would give a blue chip reading "exams", so an area
    // without an entry here stays visible.
    return areas.value(area, AreaLook { area, AppIcon::check, QColor(0xFF3B82F6) });
}

} // namespace StaffRoleLook
