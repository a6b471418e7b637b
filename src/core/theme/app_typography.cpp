/*
 * Defines the type scale and the small operations on a TextStyle. AppTypography supplies the
 * styles without colour, textTheme() gathers them into a TextTheme, and colored() stamps a theme's
 * text colour on every role. The with... methods return changed copies, so a style can be adapted
 * without affecting the scale.
 */
#include "core/theme/app_typography.h"

#include <cmath>

#include "core/fonts/app_fonts.h"

QFont TextStyle::font() const
{
    // A QFont has no place for the line height or the colour, so whoever draws the text must take
    // those from the style. The size must be above zero, since Qt refuses other pixel sizes.
    QFont f(AppFonts::cairo);
    f.setPixelSize(size);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

int TextStyle::lineHeightPixels() const
{
    // Rounds up so that a line is not cut short: 18 at 1.2 gives 21.6 and so 22 pixels, while 14
    // at 1.5 is exactly 21.
    return static_cast<int>(std::ceil(size * lineHeight));
}

TextStyle TextStyle::withColor(const QColor &c) const
{
    TextStyle copy = *this;
    copy.color = c;
    return copy;
}

TextStyle TextStyle::withSize(int pixels) const
{
    TextStyle copy = *this;
    copy.size = pixels;
    return copy;
}

TextStyle TextStyle::withWeight(int w) const
{
    TextStyle copy = *this;
    copy.weight = w;
    return copy;
}

TextTheme TextTheme::colored(const QColor &color) const
{
    TextTheme t = *this;
    // The roles are listed by hand. One added to TextTheme must be added here as well, or it stays
    // without the theme's colour.
    for (TextStyle *role : { &t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge,
             &t.headlineMedium, &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge,
             &t.bodyMedium, &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall })
        role->color = color;
    return t;
}

TextStyle AppTypography::displayLargeStyle()
{
    // The values go by position: size, weight, line height and an empty colour, here and in the
    // styles below.
    return { 32, 700, 1.2, {} };
}
TextStyle AppTypography::displayMediumStyle()
{
    return { 28, 700, 1.2, {} };
}
TextStyle AppTypography::headlineLargeStyle()
{
    return { 24, 600, 1.2, {} };
}
TextStyle AppTypography::headlineMediumStyle()
{
    return { 20, 600, 1.2, {} };
}
TextStyle AppTypography::headlineSmallStyle()
{
    return { 18, 600, 1.2, {} };
}
TextStyle AppTypography::titleLargeStyle()
{
    return { 18, 500, 1.5, {} };
}
TextStyle AppTypography::titleMediumStyle()
{
    return { 16, 500, 1.5, {} };
}
TextStyle AppTypography::titleSmallStyle()
{
    return { 14, 500, 1.5, {} };
}
TextStyle AppTypography::bodyLargeStyle()
{
    return { 16, 400, 1.5, {} };
}
TextStyle AppTypography::bodyMediumStyle()
{
    return { 14, 400, 1.5, {} };
}
TextStyle AppTypography::bodySmallStyle()
{
    return { 12, 400, 1.5, {} };
}
TextStyle AppTypography::labelLargeStyle()
{
    return { 14, 500, 1.2, {} };
}
TextStyle AppTypography::labelMediumStyle()
{
    return { 12, 500, 1.2, {} };
}
TextStyle AppTypography::labelSmallStyle()
{
    return { 11, 400, 1.2, {} };
}

TextTheme AppTypography::textTheme()
{
    // Filled in the order TextTheme declares its fields. They all share one type, so swapped
    // entries would still compile. The third entry is displaySmall, written out here because it
    // has no function of its own; it differs from headlineLarge in weight, 700 against 600.
    return {
        displayLargeStyle(),
        displayMediumStyle(),
        { 24, 700, 1.2, {} },
        headlineLargeStyle(),
        headlineMediumStyle(),
        headlineSmallStyle(),
        titleLargeStyle(),
        titleMediumStyle(),
        titleSmallStyle(),
        bodyLargeStyle(),
        bodyMediumStyle(),
        bodySmallStyle(),
        labelLargeStyle(),
        labelMediumStyle(),
        labelSmallStyle(),
    };
}
