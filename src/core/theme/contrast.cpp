/*
 * Measures contrast by undoing the sRGB curve of each channel, weighting the results into one
 * luminance and comparing two luminances; the two readable functions repeat that measurement while
 * stepping a colour's brightness.
 */
#include "core/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double Contrast::ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking max and min makes the argument order irrelevant; white on black gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Contrast::readableFill(const QColor &fill, const QColor &text, double least)
{
    QColor darker = fill;
    // Each step divides the HSV value by 1.04; the cap of 50 ends the loop when `least` stays out
    // of reach, as with black text.
    for (int step = 0; step < 50 && ratio(darker, text) < least; ++step)
        darker = darker.darker(104);
    return darker;
}

QColor Contrast::readableShade(const QColor &color, const QColor &behind, double least)
{
    const bool lightBehind = behind.lightnessF() > 0.5;
    QColor shade = color;
    for (int step = 0; step < 20 && ratio(shade, behind) < least; ++step)
        shade = lightBehind ? shade.darker(110) : shade.lighter(110);
    return shade;
}

QColor Contrast::blend(const QColor &page, const QColor &color, double opacity)
{
    // An opacity outside 0 to 1 gives one of the two colours unmixed.
    const double a = std::clamp(opacity, 0.0, 1.0);
    return QColor::fromRgbF(float(page.redF() * (1 - a) + color.redF() * a),
        float(page.greenF() * (1 - a) + color.greenF() * a),
        float(page.blueF() * (1 - a) + color.blueF() * a));
}
