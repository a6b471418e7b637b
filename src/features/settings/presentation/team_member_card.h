#pragma once

#include <QString>

#include <functional>

#include "features/settings/data/team_member.h"

class QWidget;

// The card of one member of the team: avatar, name (and "غير نشط" when deactivated), phone, the
// role selector and the delete button, and the areas the account opens (RoleAccess). A member of a
// role the catalogue does not hold (the owner, an assistant) is shown read-only: the role's name
// as a label and no delete button. Role names follow the language shown.
namespace TeamMemberCard {

QWidget *_buildMemberCard(const TeamMember &member, bool editable, bool dark,
    std::function<void(const QString &role)> onRoleChosen, std::function<void()> onDelete);
QWidget *_buildPermissionChip(const QString &area);

} // namespace TeamMemberCard
