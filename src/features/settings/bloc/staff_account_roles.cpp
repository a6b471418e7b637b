#include "features/settings/bloc/staff_account_roles.h"

#include "features/settings/bloc/staff_role_catalog.h"

QList<StaffAccountRoles::Choice> StaffAccountRoles::offered()
{
    return { { centerAdmin, QStringLiteral("مدرس (صاحب المنصة)") },
        { centerStaff, QStringLiteral("مساعد (مراجعة حضور وإدارة مجاميع)") } };
}

QString StaffAccountRoles::cardLabel(const QString &role)
{
    if (role == centerAdmin)
        return QStringLiteral("مدرس (صاحب المنصة)");
    if (role == centerStaff)
        return QStringLiteral("مساعد");
    // Other roles by their Arabic name, as the page's other texts; only a role nobody named
    // shows its key.
    if (role == u"super_admin")
        return QStringLiteral("مدير النظام");
    if (role == u"owner")
        return QStringLiteral("المالك");
    if (const StaffRole *staff = StaffRoles::find(role))
        return staff->nameAr;
    return role;
}

bool StaffAccountRoles::isHighlighted(const QString &role)
{
    return role == centerAdmin || role == u"super_admin";
}
