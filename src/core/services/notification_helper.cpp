/*
 * Builds Arabic notification texts for students, teachers and parents and stores each as one row
 * of the backend's notifications table. The public coroutines only choose the wording, type,
 * target application and payload; all of them end in _createNotification, which adds the sender
 * and does the insert. Failures stop there, so awaiting one of these calls tells the caller
 * nothing about whether the row was stored.
 */
#include "core/services/notification_helper.h"

#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/utils/json_write.h"
#include "core/utils/wire_formats.h"
#include "platform/console.h"

namespace {

// Shared by the three group notices, so they carry the same type; the payment notice passes its
// own.
const QString groupType = QStringLiteral("group");

// Payload of the two notices about joining a group; the removal notice goes without it.
QJsonObject groupsRoute()
{
    return QJsonObject { { QStringLiteral("route"), QStringLiteral("/groups") } };
}

QJsonObject paymentsRoute()
{
    return QJsonObject { { QStringLiteral("route"), QStringLiteral("/payments") } };
}

} // namespace

QCoro::Task<> NotificationHelper::notifyStudentAddedToGroup(
    QString centerId, QString subjectName, QString groupName, QString studentUserId)
{
    co_await _createNotification(studentUserId, centerId, QStringLiteral("تم إضافتك لمجموعة ") + groupName,
        QStringLiteral("تم إضافتك لمجموعة ") + groupName + QStringLiteral(" في مادة ") + subjectName,
        groupType, QStringLiteral("student"), groupsRoute());
}

// No payload is passed, so the row's data_payload is an empty object and holds no route.
QCoro::Task<> NotificationHelper::notifyStudentRemovedFromGroup(
    QString centerId, QString groupName, QString studentUserId)
{
    co_await _createNotification(studentUserId, centerId, QStringLiteral("تم إزالتك من مجموعة ") + groupName,
        QStringLiteral("تم إزالتك من المجموعة. تواصل مع الإدارة للمزيد."), groupType,
        QStringLiteral("student"));
}

QCoro::Task<> NotificationHelper::notifyTeacherNewStudent(
    QString centerId, QString groupName, QString studentName, QString teacherUserId)
{
    co_await _createNotification(teacherUserId, centerId, QStringLiteral("👋 طالب جديد في جروب ") + groupName,
        QStringLiteral("تم إضافة الطالب ") + studentName + QStringLiteral(" إلى مجموعة ") + groupName,
        groupType, QStringLiteral("teacher"), groupsRoute());
}

QCoro::Task<> NotificationHelper::notifyPaymentRecorded(
    QString centerId, QString recipientUserId, double amount)
{
    co_await _createNotification(recipientUserId, centerId, QStringLiteral("✅ تم تسجيل دفعة"),
        QStringLiteral("تم تسجيل دفعة بقيمة ") + WireFormats::realText(amount)
            + QStringLiteral(" جنيه بنجاح"),
        QStringLiteral("payment"), QStringLiteral("parent"), paymentsRoute());
}

// Parameters are taken by value because the coroutine outlives the caller's temporaries: the frame
// keeps its own copies across the await.
QCoro::Task<> NotificationHelper::_createNotification(QString userId, QString centerId, QString title,
    QString body, QString type, QString targetApp, std::optional<QJsonObject> data)
{
    try {
        const std::optional<AuthUser> sender = SupabaseClientManager::currentUser();
        // Without a signed-in user sender_id is an explicit JSON null, while a missing payload
        // becomes {} and not null.
        const JsonFields row {
            { "user_id", userId },
            { "center_id", centerId },
            { "sender_id", sender ? QJsonValue(sender->id) : QJsonValue(QJsonValue::Null) },
            { "title", title },
            { "body", body },
            { "type", type },
            { "priority", QStringLiteral("normal") },
            { "target_app", targetApp },
            { "data_payload", data.value_or(QJsonObject()) },
            { "is_read", false },
        };
        co_await BackendRequests::from(QStringLiteral("notifications")).insert(row.toObject()).execute();
    } catch (...) {
        // The exception ends here, so a caller that has just changed a group or recorded a payment
        // carries on.
        Console::print(QStringLiteral("⚠️ [NotificationHelper] Failed to create notification: ")
            + BackendRequests::currentError());
    }
}
