#pragma once

#include <QColor>
#include <QFont>

#include <optional>

// One text style of the type scale: a size in logical pixels, a weight (100..900), a line height
// as a multiple of the size and, once a theme has coloured it, a colour.
struct TextStyle
{
    int size = 14;
    int weight = 400;
    qreal lineHeight = 1.5;
    std::optional<QColor> color;

    // The bundled Cairo family at this size and weight.
    QFont font() const;
    int lineHeightPixels() const;
    TextStyle withColor(const QColor &c) const;
    TextStyle withSize(int pixels) const;
    TextStyle withWeight(int w) const;

    bool operator==(const TextStyle &) const = default;
};

// The fifteen roles of the text theme.
struct TextTheme
{
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;

    // Every role with the same colour: how a theme colours the scale.
    TextTheme colored(const QColor &color) const;

    bool operator==(const TextTheme &) const = default;
};

// The type scale. No style carries a colour of its own; the themes colour them.
class AppTypography final
{
public:
    static TextStyle displayLargeStyle();
    static TextStyle displayMediumStyle();
    static TextStyle headlineLargeStyle();
    static TextStyle headlineMediumStyle();
    static TextStyle headlineSmallStyle();
    static TextStyle titleLargeStyle();
    static TextStyle titleMediumStyle();
    static TextStyle titleSmallStyle();
    static TextStyle bodyLargeStyle();
    static TextStyle bodyMediumStyle();
    static TextStyle bodySmallStyle();
    static TextStyle labelLargeStyle();
    static TextStyle labelMediumStyle();
    static TextStyle labelSmallStyle();

    static TextTheme textTheme();
};
