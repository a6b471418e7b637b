#include "features/reports/bloc/audit_log_text.h"

namespace AuditLogText {

QString actionEmoji(const QString &actionType)
{
    if (actionType == u"INSERT")
        return QStringLiteral("🟢");
    if (actionType == u"UPDATE")
        return QStringLiteral("🟠");
    if (actionType == u"DELETE")
        return QStringLiteral("🔴");
    return QStringLiteral("⚪");
}

bool isDeletion(const QString &actionType)
{
    return actionType == u"DELETE";
}

QString actionWord(const QString &actionType)
{
    if (isDeletion(actionType))
        return QStringLiteral("حذف");
    if (actionType == u"UPDATE")
        return QStringLiteral("تعديل");
    return QStringLiteral("إضافة");
}

QString actorName(const AuditLogEntry &entry)
{
    return entry.userFullName.value_or(QStringLiteral("غير معروف"));
}

QString tableLabel(const QString &tableName)
{
    if (tableName == u"course_prices")
        return QStringLiteral("أسعار المواد");
    if (tableName == u"teacher_salary_tiers")
        return QStringLiteral("شرائح المعلمين");
    if (tableName == u"teacher_bonuses")
        return QStringLiteral("مكافآت المعلمين");
    return tableName;
}

} // namespace AuditLogText
