/*
 * Maps a users row to a TeamMember, with name and role allowed to be missing.
 */
#include "features/settings/data/team_member.h"

#include "core/utils/json_read.h"

TeamMember TeamMember::fromJson(const QJsonObject &row)
{
    // Just an explicit false makes a member inactive; toBool(true) reads a null or non-boolean
    // flag as true.
    const JsonRead::Field active = JsonRead::field(row, QStringLiteral("is_active"));
    return {
        .id = JsonRead::text(JsonRead::field(row, QStringLiteral("id"))),
        .fullName = JsonRead::optionalText(JsonRead::field(row, QStringLiteral("full_name"))),
        .phone = JsonRead::text(JsonRead::field(row, QStringLiteral("phone"))),
        .role = JsonRead::optionalText(JsonRead::field(row, QStringLiteral("role"))),
        .isActive = !active.isPresent() || active.value.toBool(true),
    };
}
