#include "features/settings/bloc/staff_account_roles.h"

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
    return role;
}

bool StaffAccountRoles::isHighlighted(const QString &role)
{
    return role == centerAdmin || role == u"super_admin";
}
