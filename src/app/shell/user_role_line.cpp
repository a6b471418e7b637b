/*
 * Maps a role code to a display name by exact, case-sensitive comparison: the fixed roles first,
 * then the staff catalogue, then the code itself.
 */
#include "app/shell/user_role_line.h"

#include "core/l10n/app_strings.h"
#include "features/settings/bloc/staff_role_catalog.h"

QString userRoleLine(const QString &role, const AppStrings &strings)
{
    if (role.isEmpty() || role == u"center_admin" || role == u"teacher")
        return strings.pick(u"معلم مستقل", u"Independent Teacher");
    if (role == u"owner")
        return strings.pick(u"المالك", u"Owner");
    if (role == u"super_admin")
        return strings.pick(u"مدير النظام", u"System Administrator");
    if (role == u"center_staff")
        return strings.pick(u"موظف", u"Staff");
    if (role == u"student")
        return strings.pick(u"طالب", u"Student");
    if (role == u"parent")
        return strings.pick(u"ولي أمر", u"Parent");
    // A null pointer means the catalogue lacks the code, which then falls through to the raw text.
    if (const StaffRole *staff = StaffRoles::find(role))
        return staff->nameIn(strings);
    return role;
}
