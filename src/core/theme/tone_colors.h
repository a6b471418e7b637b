#pragma once

#include <QColor>

// The colours that tell a screen's content apart beyond the shared controls: money and success
// (green), information (blue), a label (orange), analysis (purple), removal and loss (red) and
// neutral marks (grey).
enum class Tone {
    green,
    blue,
    orange,
    purple,
    red,
    grey,
};

// One tone in the active theme. `strong` stays readable on the surface and on `tint`, `deep` is
// the emphasis on `tint`, and `onFilled` the text on `filled`.
struct ToneColors
{
    QColor strong;
    QColor deep;
    QColor tint;
    QColor border;
    QColor filled;
    QColor onFilled;

    // Of the theme the ThemeManager has applied.
    static ToneColors of(Tone tone);
    static ToneColors of(Tone tone, bool dark);
};
