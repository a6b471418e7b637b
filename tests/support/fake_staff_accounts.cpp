/*
 * Works out what a user is in a centre from rows of the fake's tables, and lets a centre's
 * managers write staff rows. The three procedures share roleOf: get_my_role passes its answer on,
 * while the other two put it through isCentreManager first. No role is cached, so a row written by
 * admin_upsert_user counts the next time roleOf reads the tables.
 */
#include "support/fake_staff_accounts.h"

#include <QJsonArray>
#include <QJsonObject>

#include "support/fake_backend.h"

namespace {

// A null role turns into empty text here and matches none of the names, so a user without a role
// in the centre is no manager.
bool isCentreManager(const QJsonValue &role)
{
    const QString text = role.toString();
    return text == u"center_admin" || text == u"owner" || text == u"manager";
}

} // namespace

// The sources are tried in a fixed order and the first match wins. The user named in the centre's
// admin_user_id is "center_admin" even when their users row says "teacher" or is inactive.
QJsonValue FakeStaffAccounts::roleOf(FakeBackend &fake, const QString &userId, const QString &centerId)
{
    if (userId.isEmpty() || centerId.isEmpty())
        return QJsonValue::Null;
    const std::optional<QJsonObject> center
        = fake.table(QStringLiteral("centers")).find(QStringLiteral("id"), centerId);
    if (center && center->value(QStringLiteral("admin_user_id")).toString() == userId)
        return QStringLiteral("center_admin");
    const std::optional<QJsonObject> user
        = fake.table(QStringLiteral("users")).find(QStringLiteral("id"), userId);
    // Only an explicit false makes the row inactive; a row without is_active still counts. A row
    // that fails any of these tests is passed over, and the enrollments below may still give a
    // role.
    if (user && user->value(QStringLiteral("default_center_id")).toString() == centerId
        && user->value(QStringLiteral("is_active")) != QJsonValue(false)
        && user->value(QStringLiteral("role")).isString())
        return user->value(QStringLiteral("role"));
    // A user can have enrollments in several centres, so all of their rows are searched for an
    // active one in this centre.
    for (const QJsonObject &row : fake.table(QStringLiteral("teacher_enrollments"))
                                      .findAll(QStringLiteral("teacher_user_id"), userId)) {
        if (row.value(QStringLiteral("center_id")).toString() == centerId
            && row.value(QStringLiteral("employment_status")).toString() == u"active")
            return QStringLiteral("teacher");
    }
    return QJsonValue::Null;
}

void FakeStaffAccounts::registerProcedures(FakeBackend &fake)
{
    fake.registerProcedure(QStringLiteral("get_my_role"), [&fake](const FakeCall &call) -> FakeReply {
        return roleOf(fake, call.userId, call.params.value(QStringLiteral("p_center_id")).toString());
    });
    fake.registerProcedure(QStringLiteral("get_my_permissions"), [&fake](const FakeCall &call) -> FakeReply {
        const QJsonValue role
            = roleOf(fake, call.userId, call.params.value(QStringLiteral("p_center_id")).toString());
        return isCentreManager(role) ? QJsonArray { QStringLiteral("all") } : QJsonArray {};
    });
    fake.registerProcedure(QStringLiteral("admin_upsert_user"), [&fake](const FakeCall &call) -> FakeReply {
        const QJsonObject &p = call.params;
        const QString centerId = p.value(QStringLiteral("p_center_id")).toString();
        // The caller's role is checked in the same centre that the row is then given, and before
        // anything is written, so a refused call leaves the users table as it was.
        if (!isCentreManager(roleOf(fake, call.userId, centerId)))
            return FakeReply::error(
                403, QStringLiteral("42501"), QStringLiteral("only the centre's managers add staff"));
        const QJsonObject row {
            { QStringLiteral("id"), p.value(QStringLiteral("p_user_id")) },
            { QStringLiteral("full_name"), p.value(QStringLiteral("p_full_name")) },
            { QStringLiteral("phone"), p.value(QStringLiteral("p_phone")) },
            { QStringLiteral("role"), p.value(QStringLiteral("p_role")) },
            { QStringLiteral("default_center_id"), centerId },
            { QStringLiteral("is_active"), true },
        };
        FakeTable &users = fake.table(QStringLiteral("users"));
        if (users.find(QStringLiteral("id"), row.value(QStringLiteral("id"))))
            users.update(QStringLiteral("id"), row.value(QStringLiteral("id")), row);
        else
            users.insert(row);
        return FakeReply(QJsonValue(QJsonValue::Null));
    });
}
