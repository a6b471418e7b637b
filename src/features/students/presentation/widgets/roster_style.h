#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "shared/models/models.h"

// What the roster's colours and icons mean. The status and action colours carry a meaning of
// their own (green is active, red deletes) and stay the same in both themes; every text and
// surface colour comes from the theme.
namespace RosterStyle {

inline const QColor blue { 0x3B, 0x82, 0xF6 };
inline const QColor green { 0x22, 0xC5, 0x5E };
inline const QColor amber { 0xF5, 0x9E, 0x0B };
inline const QColor red { 0xEF, 0x44, 0x44 };
inline const QColor grey { 0x9C, 0xA3, 0xAF };

QColor statusColor(StudentStatus status);
// "نشط"/"Active", "معلق"/"Suspended", "متأخر"/"Overdue", and the table's "inactive".
QString statusText(StudentStatus status);

// The roster's line icons ("key", "eye", "edit", "delete", "copy", "download", "print", "check",
// "warning", "school", "family") in one colour.
QPixmap iconPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, const QColor &color);

// `color` at `opacity`, for tints behind a text of that colour.
QColor tint(QColor color, qreal opacity);

} // namespace RosterStyle
