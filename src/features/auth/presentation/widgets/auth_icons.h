#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The line icons of the sign-in, sign-up and centre status screens, drawn from the vector files
// under :/icons/auth and coloured on demand ("mail", "lock", "eye", "hourglass", ...).
namespace AuthIcons {

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// Drawn at the size it is shown at, when it is first shown at it: sharp at every size, and the
// vector file is read once whatever the number of sizes.
QIcon icon(const QString &name, const QColor &color);

} // namespace AuthIcons
