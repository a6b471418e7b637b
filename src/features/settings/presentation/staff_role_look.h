#pragma once

#include <QColor>
#include <QString>

#include "core/theme/app_icons.h"

// How the staff roles and the areas of their permissions are drawn.
namespace StaffRoleLook {

// The icon of a catalogue role (the reception's for any other key).
AppIcon roleIcon(const QString &key);

struct AreaLook
{
    QString label;
    AppIcon icon;
    QColor color;
};
// The chip of a permission area; an area outside the table shows its own text with a check mark.
AreaLook area(const QString &area);

} // namespace StaffRoleLook
