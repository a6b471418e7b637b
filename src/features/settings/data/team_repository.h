#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "features/settings/data/staff_account_creation.h"
#include "features/settings/data/team_member.h"

// The centre's team on the backend: its staff accounts, their roles, their deactivation and the
// making of new ones. There is no copy on this machine: every call asks the backend and throws its
// error.
class TeamRepository final
{
public:
    // The accounts of the current centre but the signed-in user's, newest first; without a centre,
    // "السنتر غير معرف".
    QCoro::Task<QList<TeamMember>> loadMembers();
    QCoro::Task<> updateRole(QString memberId, QString role);
    QCoro::Task<> deactivate(QString memberId);
    // The sign-in account and the users row of a new member of the current centre (see
    // StaffAccountCreation::create).
    QCoro::Task<StaffAccountCreation::Created> createMember(
        QString name, QString phone, QString role, QString password);
};
