#pragma once

#include <QString>

// The first user-perceived character of a text: a letter with its marks, an emoji with its
// modifiers, as one. Empty for an empty text. Avatars show it in place of a picture.
QString firstCharacter(const QString &text);
