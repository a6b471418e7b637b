#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppStrings;

// One of the staff roles a manager gives a member of the team. `key` is what the users row's role
// holds; the permissions ("students.view") are shown by their areas only.
struct StaffRole
{
    QString key;
    QString nameAr;
    QString nameEn;
    QRgb color;
    QString description;
    QStringList permissions;

    // The role's name in the language of `strings`.
    QString nameIn(const AppStrings &strings) const;
};

namespace StaffRoles {

inline const QString receptionKey = QStringLiteral("reception");

// The five roles in the order of every list of roles.
const QList<StaffRole> &staffRoleCatalog();
// The catalogue's role of that key, or nullptr.
const StaffRole *find(const QString &key);
// What a row's role draws from the catalogue: an absent or unknown role draws reception's entry.
const StaffRole &entryFor(const std::optional<QString> &role);

} // namespace StaffRoles
