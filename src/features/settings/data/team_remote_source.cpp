/*
 * Reads and writes the users rows behind the team screen. Reading limits the rows to a centre and
 * builds TeamMember values, while role changes and deactivation address a single row by its id.
 * Storing a new member's record goes through up to three methods in turn, from a backend procedure
 * down to a plain update, and stops at the first that succeeds. Failures that are not part of that
 * sequence reach the caller unchanged.
 */
#include "features/settings/data/team_remote_source.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/postgrest_filter.h"
#include "platform/console.h"

namespace TeamRemoteSource {

namespace {

const QString users = QStringLiteral("users");

// Leaves the id out, since the plain update uses it as a condition; the upsert adds it. is_active
// = true means that storing a record also reactivates a member who had been switched off.
QJsonObject rowOf(const StaffRecord &record)
{
    return { { "full_name", record.fullName }, { "phone", record.phone }, { "role", record.role },
        { "default_center_id", record.centerId }, { "is_active", true } };
}

} // namespace

QCoro::Task<QList<TeamMember>> loadMembers(QString signedInUserId)
{
    const QString centerId
        = CenterScope::require(QStringLiteral("السنتر غير معرف"), NoCenterException::Form::Message);
    PostgrestBuilder read = BackendRequests::from(users);
    // The signed-in user is excluded by the query. Inactive members are not, so a deactivated one
    // stays in the list with isActive false.
    read.select(QStringLiteral("id, full_name, phone, role, is_active, created_at"))
        .eq(QStringLiteral("default_center_id"), centerId)
        .neq(QStringLiteral("id"), signedInUserId)
        .order(QStringLiteral("created_at"), Qt::DescendingOrder);
    const QJsonArray rows = co_await read.rows();
    QList<TeamMember> members;
    members.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        TeamMember member = TeamMember::fromJson(row.toObject());
        // Filtered here and not in the query because a SQL inequality would also drop rows whose
        // role is null. An empty optional differs from "student", so a member without a role is
        // kept.
        if (member.role != QStringLiteral("student"))
            members.append(std::move(member));
    }
    co_return members;
}

QCoro::Task<> updateRole(QString memberId, QString role)
{
    PostgrestBuilder write = BackendRequests::from(users);
    write.update({ { "role", role } }).eq(QStringLiteral("id"), memberId);
    co_await write.execute();
}

QCoro::Task<> deactivate(QString memberId)
{
    PostgrestBuilder write = BackendRequests::from(users);
    // Changes the flag alone; the row and its role remain, and upsertUserRecord can switch it on
    // again.
    write.update({ { "is_active", false } }).eq(QStringLiteral("id"), memberId);
    co_await write.execute();
}

QCoro::Task<std::optional<QString>> findMemberId(QString centerId, QString phone, QString digits)
{
    // Both phones travel as quoted values, so what was typed can never add a condition.
    PostgrestBuilder read = BackendRequests::from(users);
    // The centre condition is combined with the phone pair: the centre must match, and either
    // spelling of the phone will do. If both spellings are equal, the pair simply tests the same
    // value twice.
    read.select(QStringLiteral("id"))
        .eq(QStringLiteral("default_center_id"), centerId)
        .orFilter({ PostgrestCondition::eq(QStringLiteral("phone"), phone),
            PostgrestCondition::eq(QStringLiteral("phone"), digits) });
    const std::optional<QJsonObject> row = co_await read.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return row->value(QStringLiteral("id")).toString();
}

QCoro::Task<> upsertUserRecord(StaffRecord record)
{
    try {
        // First choice: the procedure receives the id and the centre along with the other values,
        // so one call covers both a new and an existing row.
        PostgrestBuilder procedure = BackendRequests::rpc(QStringLiteral("admin_upsert_user"),
            { { "p_user_id", record.userId }, { "p_full_name", record.fullName }, { "p_phone", record.phone },
                { "p_role", record.role }, { "p_center_id", record.centerId } });
        co_await procedure.execute();
        Console::print(QStringLiteral("👥 [Team] User upserted via RPC"));
        // Returning inside the try keeps the later attempts for failures. They stand after the
        // handlers because a catch block may not contain co_await.
        co_return;
    } catch (const std::exception &) {
        Console::print(QStringLiteral("👥 [Team] RPC unavailable (%1), using direct upsert")
                           .arg(BackendRequests::currentError()));
    }
    try {
        QJsonObject row = rowOf(record);
        row.insert(QStringLiteral("id"), record.userId);
        PostgrestBuilder upsert = BackendRequests::from(users);
        // The conflict column is the id, so a row already stored under it is updated instead of
        // causing a duplicate-key failure.
        upsert.upsert(row, QStringLiteral("id"));
        co_await upsert.execute();
        Console::print(QStringLiteral("👥 [Team] User upserted via direct table operation"));
        co_return;
    } catch (const std::exception &) {
        Console::print(QStringLiteral("👥 [Team] Upsert failed (%1), trying update")
                           .arg(BackendRequests::currentError()));
    }
    // The last attempt has no handler: if it throws, the caller gets this failure, while the two
    // earlier ones are left in the console output.
    PostgrestBuilder update = BackendRequests::from(users);
    update.update(rowOf(record)).eq(QStringLiteral("id"), record.userId);
    co_await update.execute();
    Console::print(QStringLiteral("👥 [Team] User updated via direct table update"));
}

} // namespace TeamRemoteSource
