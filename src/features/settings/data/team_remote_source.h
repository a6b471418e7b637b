#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "features/settings/data/team_member.h"

// The centre's staff accounts on the backend's users table, through the process's backend client.
// Every call throws the backend's error.
namespace TeamRemoteSource {

// The accounts of the current centre but `signedInUserId` (students are not staff), newest first;
// without a centre, "السنتر غير معرف".
QCoro::Task<QList<TeamMember>> loadMembers(QString signedInUserId);
QCoro::Task<> updateRole(QString memberId, QString role);
QCoro::Task<> deactivate(QString memberId);
// The id of the account of `centerId` whose phone is `phone` or `digits`; several fail the look-up.
// The centre is the caller's, read once for all the steps of one member's making.
QCoro::Task<std::optional<QString>> findMemberId(QString centerId, QString phone, QString digits);

// The users row that binds a staff account to the centre, active.
struct StaffRecord
{
    QString userId;
    QString fullName;
    QString phone;
    QString role;
    QString centerId;
};
// Writes the row by the first of the procedure, an upsert on id and an update that succeeds; throws
// the last failure.
QCoro::Task<> upsertUserRecord(StaffRecord record);

} // namespace TeamRemoteSource
