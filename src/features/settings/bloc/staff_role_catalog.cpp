/*
 * Holds the fixed table of staff roles and the lookups into it. The table is built once and its
 * permissions come from RoleAccess, so rights are not listed a second time here. find reports an
 * unknown key as nullptr, while entryFor falls back to reception and so has an entry to draw for a
 * missing or unknown role.
 */
#include "features/settings/bloc/staff_role_catalog.h"

#include "core/l10n/app_strings.h"
#include "core/providers/role_access.h"

QString StaffRole::nameIn(const AppStrings &strings) const
{
    return strings.pick(nameAr, nameEn);
}

namespace StaffRoles {

// Built on the first call and kept until the program ends, which is why find and entryFor can hand
// out pointers and references into it.
const QList<StaffRole> &staffRoleCatalog()
{
    // What each role opens is the access table's; the card shows the same permissions by area.
    static const QList<StaffRole> roles {
        { QStringLiteral("manager"), QStringLiteral("مدير"), QStringLiteral("Manager"), 0xFF2196F3,
            QStringLiteral("إدارة كاملة للمركز"), RoleAccess::permissionsOf(QStringLiteral("manager")) },
        { QStringLiteral("accountant"), QStringLiteral("محاسب"), QStringLiteral("Accountant"), 0xFF4CAF50,
            QStringLiteral("إدارة المدفوعات والتقارير"),
            RoleAccess::permissionsOf(QStringLiteral("accountant")) },
        { QStringLiteral("coordinator"), QStringLiteral("مساعد معلّم / منسق"),
            QStringLiteral("Coordinator / Assistant"), 0xFF009688,
            QStringLiteral(
                "تسجيل الحضور والغياب، التحصيل اللحظي أثناء الحضور، ومتابعة القاعات دون إمكانية رؤية "
                "الإحصائيات والأرباح المالية"),
            RoleAccess::permissionsOf(QStringLiteral("coordinator")) },
        { QStringLiteral("reception"), QStringLiteral("استقبال"), QStringLiteral("Reception"), 0xFFFF9800,
            QStringLiteral("تسجيل الطلاب والحضور"), RoleAccess::permissionsOf(QStringLiteral("reception")) },
        { QStringLiteral("teacher"), QStringLiteral("معلم"), QStringLiteral("Teacher"), 0xFF9C27B0,
            QStringLiteral("إدارة المجموعات والحضور"), RoleAccess::permissionsOf(QStringLiteral("teacher")) },
    };
    return roles;
}

// Exact match, case included: "Manager" finds nothing.
const StaffRole *find(const QString &key)
{
    for (const StaffRole &role : staffRoleCatalog()) {
        if (role.key == key)
            return &role;
    }
    return nullptr;
}

const StaffRole &entryFor(const std::optional<QString> &role)
{
    const StaffRole *found = find(role.value_or(receptionKey));
    // An "owner" row is not in the table and draws reception's entry. The second lookup is
    // dereferenced unchecked, so the reception row must stay in the catalogue.
    return found ? *found : *find(receptionKey);
}

} // namespace StaffRoles
