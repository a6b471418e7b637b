#pragma once

#include <QString>

// Qt reads an "&" in the text of a button or a menu entry as the mark of its keyboard shortcut:
// the sign is hidden (also from screen readers) and the next letter becomes a shortcut. A text
// meant to be read as written goes in with every "&" doubled.
namespace ButtonText {

inline QString literal(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

// What Qt shows and reads of a button's text: every "&&" as one "&", every other "&" left out.
inline QString shown(const QString &text)
{
    QString shownText;
    shownText.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && ++i == text.size())
            break;
        shownText.append(text.at(i));
    }
    return shownText;
}

} // namespace ButtonText
