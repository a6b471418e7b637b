/*
 * Cuts the text at its first grapheme boundary; one code unit is the fallback when none is found.
 */
#include "core/utils/first_character.h"

#include <QTextBoundaryFinder>

QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}
