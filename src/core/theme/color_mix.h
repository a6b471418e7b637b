#pragma once

#include <QColor>

// A colour part of the way from one to another, every channel (opacity too) moved alike: a fade
// between two looks shows this at each step.
namespace ColorMix {

// `from` at 0, `to` at 1.
inline QColor between(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
        float(from.greenF() + (to.greenF() - from.greenF()) * t),
        float(from.blueF() + (to.blueF() - from.blueF()) * t),
        float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace ColorMix
