#pragma once

#include <QList>
#include <QString>

#include "core/theme/contrast.h"

class QWidget;

// How readable a text is where it stands: the colour of its glyphs against the colour under them,
// measured on two renderings of its window, with and without the text (icons left out of both).
struct TextReading
{
    QString widget; // class and object name
    QString text;
    double contrast = 1.0; // 1 when no glyph shows at all
};

TextReading readText(QWidget *textWidget);

// Every label and button inside `root` that shows a text of its own: wholly on screen (not
// scrolled away or covered), enabled (disabled controls are exempt) and not a loading button.
QList<TextReading> readTexts(QWidget *root);

// Fails for every text inside `root` whose contrast is below `least`. The default floor is 3:1,
// below which the guidelines count even large text unreadable; the accent blue of the primary
// buttons (white text on #3B82F6) stands at 3.7:1 and must pass.
void expectReadableTexts(QWidget *root, const QString &where, double least = Contrast::largeText);
