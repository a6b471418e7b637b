#pragma once

#include <QList>
#include <QString>

class AppStrings;

// The roles the staff users page gives the accounts it creates, and how it labels every role a
// users row may carry.
namespace StaffAccountRoles {

inline const QString centerAdmin = QStringLiteral("center_admin");
inline const QString centerStaff = QStringLiteral("center_staff");

struct Choice
{
    QString key;
    QString label;
};

// The roles the add dialog offers, in its order. A new account starts on the assistant's role,
// the one with fewer rights.
QList<Choice> offered();
inline const QString &initialChoice()
{
    return centerStaff;
}

// The label on a user's card: every role by its name in the language of `strings`, a role nobody
// named by its key.
QString cardLabel(const QString &role, const AppStrings &strings);
// Whether the card's chip is highlighted (the platform's own administrator roles).
bool isHighlighted(const QString &role);

} // namespace StaffAccountRoles
