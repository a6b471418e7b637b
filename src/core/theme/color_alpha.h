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

// A style sheet's colour: "#RRGGBB" when opaque, "rgba(r, g, b, a)" when not.
inline QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace ColorAlpha
