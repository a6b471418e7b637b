/*
 * Turns the raw action and table strings of an audit entry into the emoji and Arabic words the
 * screen puts together. Strings are compared exactly and with case, so "delete" does not count as
 * a deletion. Input that matches nothing gets a fallback instead of an error, and the only data
 * kept between calls is one constant table of labels.
 */
#include "features/reports/bloc/audit_log_text.h"

#include <QHash>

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
    // Only a missing name is replaced; a name that is present but empty comes back empty.
    return entry.userFullName.value_or(QStringLiteral("غير معروف"));
}

QString tableLabel(const QString &tableName)
{
    // The backend's trail names its tables; a user reads what the centre calls them.
    static const QHash<QString, QString> labels {
        { QStringLiteral("course_prices"), QStringLiteral("أسعار المواد") },
        { QStringLiteral("teacher_salary_tiers"), QStringLiteral("شرائح المعلمين") },
        { QStringLiteral("teacher_bonuses"), QStringLiteral("مكافآت المعلمين") },
        { QStringLiteral("invoice_payments"), QStringLiteral("مدفوعات الفواتير") },
        { QStringLiteral("student_invoices"), QStringLiteral("فواتير الطلاب") },
        { QStringLiteral("payments"), QStringLiteral("المدفوعات") },
        { QStringLiteral("expenses"), QStringLiteral("المصروفات") },
        { QStringLiteral("students"), QStringLiteral("الطلاب") },
        { QStringLiteral("student_enrollments"), QStringLiteral("اشتراكات الطلاب") },
        { QStringLiteral("teachers"), QStringLiteral("المعلمين") },
        { QStringLiteral("groups"), QStringLiteral("المجموعات") },
        { QStringLiteral("attendance"), QStringLiteral("الحضور") },
        { QStringLiteral("center_settings"), QStringLiteral("إعدادات المركز") },
    };
    // The name doubles as the default, so "rooms", which has no row above, is shown as "rooms". A
    // table needs a row there to get an Arabic label.
    return labels.value(tableName, tableName);
}

} // namespace AuditLogText
