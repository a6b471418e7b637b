#pragma once

#include <QColor>

// Contrast of colours as the accessibility guidelines measure it: from 1 (the same colour) to 21
// (black on white). Body text needs at least 4.5, large text 3.
namespace Contrast {

inline constexpr double bodyText = 4.5;
inline constexpr double largeText = 3.0;

double ratio(const QColor &a, const QColor &b);

// `fill` darkened just enough for `text` on it to reach `least` (unchanged when it already does).
QColor readableFill(const QColor &fill, const QColor &text, double least = bodyText);

// The nearest shade of `color` that reads on `behind` with at least `least`: darker on a light
// background, lighter on a dark one (unchanged when it already reads).
QColor readableShade(const QColor &color, const QColor &behind, double least = bodyText);

// `color` laid over `page` with the given opacity, as a tinted box paints it.
QColor blend(const QColor &page, const QColor &color, double opacity);

} // namespace Contrast
