#pragma once

#include <QJsonValue>
#include <QString>

class FakeBackend;

// The backend's side of a centre's staff accounts, over the users, centers and
// teacher_enrollments tables:
// - admin_upsert_user writes the member's users row (id, full_name, phone, role,
//   default_center_id, is_active true) as the team section asks, for the centre's managers only;
// - get_my_role answers "center_admin" to the centre's administrator, the role of the caller's
//   active users row of that centre, "teacher" for an active employment there, else null;
// - get_my_permissions answers ["all"] to a manager and an empty list to anyone else.
namespace FakeStaffAccounts {

void registerProcedures(FakeBackend &fake);

// What get_my_role answers the user for the centre.
QJsonValue roleOf(FakeBackend &fake, const QString &userId, const QString &centerId);

} // namespace FakeStaffAccounts
