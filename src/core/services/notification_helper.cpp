#include "core/services/notification_helper.h"

#include <QJsonObject>

#include "core/error/app_exceptions.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/utils/json_write.h"
#include "core/utils/wire_formats.h"
#include "platform/console.h"

QCoro::Task<> NotificationHelper::notifyPaymentRecorded(QString centerId, QString recipientUserId, double amount)
{
    try {
        const std::optional<AuthUser> sender = SupabaseClientManager::currentUser();
        const JsonFields row{
            {"user_id", recipientUserId},
            {"center_id", centerId},
            {"sender_id", sender ? QJsonValue(sender->id) : QJsonValue(QJsonValue::Null)},
            {"title", QStringLiteral("✅ تم تسجيل دفعة")},
            {"body", QStringLiteral("تم تسجيل دفعة بقيمة ") + WireFormats::realText(amount) + QStringLiteral(" جنيه بنجاح")},
            {"type", QStringLiteral("payment")},
            {"priority", QStringLiteral("normal")},
            {"target_app", QStringLiteral("parent")},
            {"data_payload", QJsonObject{{QStringLiteral("route"), QStringLiteral("/payments")}}},
            {"is_read", false},
        };
        const PostgrestBuilder insert = SupabaseClientManager::client().from(QStringLiteral("notifications")).insert(row.toObject());
        co_await insert.execute();
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [NotificationHelper] Failed to create notification: ")
                       + errorText(std::current_exception()));
    }
}
