#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "features/settings/data/team_member.h"
#include "platform/bloc.h"

class CenterProvider;
class TeamRepository;

struct TeamManagementState
{
    bool isLoading = true;
    QList<TeamMember> members;
    // A staff account is being made: the add button takes no second press meanwhile.
    bool isCreating = false;

    bool operator==(const TeamManagementState &) const = default;
};

enum class TeamNoticeKind {
    info,
    success,
    failure,
};

// What the access card shows of a new staff account, once.
struct StaffAccess
{
    QString name;
    QString phone;
    QString password;
    QString role;
};

// The team section of the settings: the centre's staff accounts, their roles, their deactivation
// and the making of new accounts. Only a manager changes the team, checked again before each
// write; accounts of a role the catalogue does not hold (the owner's) are never written here.
class TeamManagementCubit final : public Cubit<TeamManagementState>
{
    Q_OBJECT
public:
    // The repository and the context outlive the holder (the root's).
    TeamManagementCubit(TeamRepository &team, CenterProvider &center, QObject *parent = nullptr);

    // Whether the member's role may be changed and the member deactivated here.
    static bool isEditable(const TeamMember &member);
    // A fresh initial password for one add-member dialog.
    static QString newInitialPassword();

    QCoro::Task<> _loadTeamMembers();
    QCoro::Task<> _updateMemberRole(QString memberId, QString role);
    // Deactivates the member (the user has already said yes) and reloads the list.
    QCoro::Task<> _deleteMember(QString memberId);
    // Makes the account of a new member with `password`; the dialog closes on creationSucceeded.
    QCoro::Task<> _createMember(QString name, QString phone, QString role, QString password);

signals:
    void notice(const QString &message, TeamNoticeKind kind);
    // The member's account and row are written: the add-member dialog closes.
    void creationSucceeded();
    // A new account was made: its access is shown once.
    void accessReady(const StaffAccess &access);

private:
    bool managerMayWrite() const;
    const TeamMember *member(const QString &memberId) const;
    TeamRepository &m_team;
    CenterProvider &m_center;
};
