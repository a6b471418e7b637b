#pragma once

#include <QString>

// What each role may open. Only the centre's staff are restricted: they keep to the front-desk
// work of the menu, and the router keeps them off every other screen even when the address is
// typed. The role is the one the server resolved for the user's centre, never metadata the user
// can edit.
namespace RoleAccess {

inline const QString staffRole = QStringLiteral("center_staff");

// Whether the menu entry with this key is offered to the role.
bool mayUseMenuKey(const QString &role, const QString &key);

// Whether the role may open a screen at this path (no query part): the screens of its menu
// entries, the screens below them, and the help pages every menu offers.
bool mayOpen(const QString &role, const QString &path);

// Whether the role runs the centre ("manager" or "owner"): only they manage its staff accounts.
bool isManager(const QString &role);

} // namespace RoleAccess
