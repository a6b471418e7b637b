/*
 * Supplies the two roles offered for a new account and turns a stored role key into a card label,
 * trying the fixed names first, then the staff role catalogue, then the bare key.
 */
#include "features/settings/bloc/staff_account_roles.h"

#include "core/l10n/app_strings.h"
#include "features/settings/bloc/staff_role_catalog.h"

QList<StaffAccountRoles::Choice> StaffAccountRoles::offered()
{
    return { { centerAdmin, QStringLiteral("مدرس (صاحب المنصة)") },
        { centerStaff, QStringLiteral("مساعد (مراجعة حضور وإدارة مجاميع)") } };
}

QString StaffAccountRoles::cardLabel(const QString &role, const AppStrings &strings)
{
    if (role == centerAdmin)
        return strings.pick(u"مدرس (صاحب المنصة)", u"Teacher (platform owner)");
    if (role == centerStaff)
        return strings.pick(u"مساعد", u"Assistant");
    // Only a role nobody named shows its key.
    if (role == u"super_admin")
        return strings.pick(u"مدير النظام", u"System Administrator");
    if (role == u"owner")
        return strings.pick(u"المالك", u"Owner");
    // A role added to the catalogue gets its label here without another branch; "accountant", for
    // example, reads its name from there.
    if (const StaffRole *staff = StaffRoles::find(role))
        return staff->nameIn(strings);
    return role;
}

bool StaffAccountRoles::isHighlighted(const QString &role)
{
    return role == centerAdmin || role == u"super_admin";
}
