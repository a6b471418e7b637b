#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The line icons of the sign-in, sign-up and centre status screens, drawn from the vector files
// under :/icons/auth and coloured on demand ("mail", "lock", "eye", "hourglass", ...).
namespace AuthIcons {

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// Sharp at the usual sizes of a field's or a button's icon.
QIcon icon(const QString &name, const QColor &color);

} // namespace AuthIcons
