/*
 * Decides which centre id the caller works with. savedCenterId() reads the local store and wins;
 * only when it gives none does currentCenterId() look at the signed-in user's metadata. require()
 * and currentOrEmpty() differ just in how they report that neither had one: an exception or an
 * empty text.
 */
#include "core/providers/center_scope.h"

#include <QJsonValue>

#include "core/providers/saved_identity_keys.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/key_value_store.h"

namespace {

// A number is rejected too, so metadata holding 42 instead of "42" names no centre.
std::optional<QString> nonEmpty(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

NoCenterException::NoCenterException(const QString &text, Form form)
    : MessageException(text, form == Form::Message ? QStringLiteral("Exception: ") + text : text)
{
}

std::optional<QString> CenterScope::currentCenterId()
{
    if (std::optional<QString> saved = savedCenterId())
        return saved;
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    if (!user)
        return std::nullopt;
    return metadataCenterId(user->userMetadata);
}

QString CenterScope::require(const QString &missing, NoCenterException::Form form)
{
    std::optional<QString> centerId = currentCenterId();
    if (!centerId)
        throw NoCenterException(missing, form);
    return *std::move(centerId);
}

QString CenterScope::currentOrEmpty()
{
    return currentCenterId().value_or(QString());
}

std::optional<QString> CenterScope::savedCenterId()
{
    // Read directly rather than through AuthService, which logs every read: this runs on every query.
    std::optional<QString> saved = KeyValueStore::instance().getString(SavedIdentityKeys::selectedCenterId);
    if (!saved || saved->isEmpty())
        return std::nullopt;
    return saved;
}

std::optional<QString> CenterScope::metadataCenterId(const QJsonObject &userMetadata)
{
    // An empty "center_id" does not end the search: with "default_center_id" set to "c7", the
    // result is "c7".
    for (const char *key : { "center_id", "default_center_id" }) {
        if (std::optional<QString> id = nonEmpty(userMetadata.value(QLatin1String(key))))
            return id;
    }
    return std::nullopt;
}
