#include "core/providers/center_scope.h"

#include <QJsonValue>

#include "core/supabase/supabase_client_manager.h"
#include "platform/key_value_store.h"

namespace {

std::optional<QString> nonEmpty(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<QString> CenterScope::currentCenterId()
{
    // Read directly rather than through AuthService, which logs every read: this runs on every query.
    const std::optional<QString> saved = KeyValueStore::instance().getString(QStringLiteral("selected_center_id"));
    if (saved && !saved->isEmpty())
        return saved;
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    if (!user)
        return std::nullopt;
    return metadataCenterId(user->userMetadata);
}

std::optional<QString> CenterScope::metadataCenterId(const QJsonObject &userMetadata)
{
    for (const char *key : {"center_id", "default_center_id"}) {
        if (std::optional<QString> id = nonEmpty(userMetadata.value(QLatin1String(key))))
            return id;
    }
    return std::nullopt;
}
