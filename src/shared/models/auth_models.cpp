/*
 * Builds staff accounts from JSON and compares and hashes them through one shared tuple of fields.
 * Equality and hash must use the same tuple, or equal accounts could land in different places of a
 * QHash.
 */
#include "shared/models/auth_models.h"

#include <tuple>

#include "core/utils/json_read.h"
#include "shared/models/value_equality.h"

namespace {

// Holds references into `u`, so it must not outlive it. Two accounts that differ only in e-mail,
// phone or photo compare equal.
auto identity(const CenterUser &u)
{
    return std::tie(u.id, u.fullName, u.role, u.isActive);
}

} // namespace

CenterUser CenterUser::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    CenterUser u;
    u.id = text(field(json, "id"));
    u.fullName = text(field(json, "full_name"), QStringLiteral("Unknown"));
    u.email = strictText(field(json, "email"));
    u.phone = text(field(json, "phone"));
    u.role = text(field(json, "role"), QStringLiteral("staff"));
    u.isActive = strictBool(field(json, "is_active")).value_or(true);
    u.avatarUrl = strictText(field(json, "avatar_url"));
    return u;
}

bool operator==(const CenterUser &a, const CenterUser &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const CenterUser &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}
