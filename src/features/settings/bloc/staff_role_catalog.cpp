#include "features/settings/bloc/staff_role_catalog.h"

namespace StaffRoles {

const QList<StaffRole> &staffRoleCatalog()
{
    static const QList<StaffRole> roles {
        { QStringLiteral("manager"), QStringLiteral("مدير"), QStringLiteral("Manager"), 0xFF2196F3,
            QStringLiteral("إدارة كاملة للمركز"),
            { "students.view", "students.add", "students.edit", "students.delete", "teachers.view",
                "teachers.add", "teachers.edit", "groups.view", "groups.manage", "attendance.view",
                "attendance.take", "payments.view", "payments.add", "reports.view", "settings.view" } },
        { QStringLiteral("accountant"), QStringLiteral("محاسب"), QStringLiteral("Accountant"), 0xFF4CAF50,
            QStringLiteral("إدارة المدفوعات والتقارير"),
            { "students.view", "payments.view", "payments.add", "reports.view" } },
        { QStringLiteral("coordinator"), QStringLiteral("مساعد معلّم / منسق"),
            QStringLiteral("Coordinator / Assistant"), 0xFF009688,
            QStringLiteral(
                "تسجيل الحضور والغياب، التحصيل اللحظي أثناء الحضور، ومتابعة القاعات دون إمكانية رؤية "
                "الإحصائيات والأرباح المالية"),
            { "students.view", "groups.view", "attendance.view", "attendance.take", "payments.add" } },
        { QStringLiteral("reception"), QStringLiteral("استقبال"), QStringLiteral("Reception"), 0xFFFF9800,
            QStringLiteral("تسجيل الطلاب والحضور"),
            { "students.view", "students.add", "students.edit", "groups.view", "attendance.view",
                "attendance.take" } },
        { QStringLiteral("teacher"), QStringLiteral("معلم"), QStringLiteral("Teacher"), 0xFF9C27B0,
            QStringLiteral("إدارة المجموعات والحضور"),
            { "students.view", "groups.view", "attendance.view", "attendance.take" } },
    };
    return roles;
}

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
    return found ? *found : *find(receptionKey);
}

QStringList _getUniqueCategories(const QStringList &permissions)
{
    QStringList areas;
    for (const QString &permission : permissions) {
        const QString area = permission.section(QLatin1Char('.'), 0, 0);
        if (!areas.contains(area))
            areas.append(area);
    }
    return areas;
}

} // namespace StaffRoles
