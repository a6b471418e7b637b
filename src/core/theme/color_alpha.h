#pragma once

#include <QColor>
#include <QString>

// A colour at another opacity, for painting and for style sheets.
namespace ColorAlpha {

inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// "#AARRGGBB", as style sheets take a translucent colour.
inline QString hexArgb(const QColor &color, qreal alpha)
{
    return withAlpha(color, alpha).name(QColor::HexArgb);
}

} // namespace ColorAlpha
