#pragma once

#include <QColor>
#include <QString>

// The eighteen colours of the subject cards, each subject keeping one by its name: red, pink,
// purple, deep purple, indigo, blue, light blue, cyan, teal, green, light green, lime, yellow,
// amber, orange, deep orange, brown, blue grey.
namespace SubjectCardPalette {

inline constexpr int size = 18;

// The sum of the name's UTF-16 code units modulo 18.
int indexFor(const QString &name);
QColor color(int index);
inline QColor colorFor(const QString &name)
{
    return color(indexFor(name));
}

} // namespace SubjectCardPalette
