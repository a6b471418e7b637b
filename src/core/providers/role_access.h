#pragma once

#include <QString>

// What each role may open. The centre's managers reach everything; the front-desk staff keep to
// the front-desk work of the menu, a teacher to the students, groups, attendance and timetable,
// and any other role (a student, a role this program does not know, or no role yet) to the
// dashboard alone. The router keeps every role off the screens its menu does not offer, even when
// the address is typed. The role is the one the server resolved for the user's centre, never
// metadata the user can edit; it is compared exactly, so a role written in other letters is a
// role this program does not know.
namespace RoleAccess {

inline const QString staffRole = QStringLiteral("center_staff");
// A role that reaches nothing beyond the dashboard.
inline const QString leastRole = QStringLiteral("guest");

enum class Reach {
    everything,
    frontDesk,
    teaching,
    dashboardOnly,
};

Reach reachOf(const QString &role);

// Whether the menu entry with this key is offered to the role.
bool mayUseMenuKey(const QString &role, const QString &key);

// Whether the role may open a screen at this path (no query part): the screens of its menu
// entries, the screens below them, and the help pages every menu offers.
bool mayOpen(const QString &role, const QString &path);

// Whether the role runs the centre: only its managers manage its staff, settings and figures.
bool isManager(const QString &role);

} // namespace RoleAccess
