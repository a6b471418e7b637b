#pragma once

#include <QString>
#include <QStringList>

// What each role may open: the one table the menu, the router, the top bar, the dashboard's quick
// actions and the team page's role cards all read. The centre's managers reach everything. Each
// team role is given permissions ("students.view"), and a page opens for a role that holds the
// permission the page needs; the team page shows a role's permissions by their areas, so what a
// card shows is what the role opens. Every signed-in user has the pages that are the person's own
// (the dashboard, the profile, their own settings, the help pages); every role of the centre also
// has its notifications and messages. Any other role (a student, a role this program does not
// know, or no role yet) reaches nothing else. The role is the one the server resolved for the
// user's centre, never metadata the user can edit; it is compared exactly, so a role written in
// other letters is a role this program does not know.
namespace RoleAccess {

inline const QString staffRole = QStringLiteral("center_staff");
// A role that reaches nothing beyond the pages every signed-in user has.
inline const QString leastRole = QStringLiteral("guest");

// Whether the role runs the centre: only its managers manage its staff, settings and figures.
bool isManager(const QString &role);

// The permissions the role is given, in the order the team page shows them; empty for a role this
// program does not know. A manager's role reaches everything whatever it lists.
QStringList permissionsOf(const QString &role);

// Whether the role may do what the permission names ("students.edit"): a manager may do anything.
bool holds(const QString &role, const QString &permission);

// The area of a permission: its text before the first ".".
QString areaOf(const QString &permission);

// The areas the role works in, each once in the order of its permissions: what its card on the
// team page shows. A manager's are those of every permission a manager is given; empty for a role
// this program does not know.
QStringList areasOf(const QString &role);

// The area through which the role opens the page at this path: that of the first of the page's
// permissions the role holds ("payments" for the fee desk, "schedule" for an assistant's
// timetable); empty when the role does not open it, and for the pages every role has and those
// only the managers open.
QString areaOfPage(const QString &role, const QString &path);

// Whether the role may open a screen at this path (no query part).
bool mayOpen(const QString &role, const QString &path);

// Whether the menu entry with this key is offered to the role: the entries of the screens it
// opens. The assistants' menu keeps to its front-desk entries; their notifications and settings
// are reached from the top bar.
bool mayUseMenuKey(const QString &role, const QString &key);

} // namespace RoleAccess
