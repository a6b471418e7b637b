#include "features/subjects/presentation/subject_card_palette.h"

#include <array>

namespace {

// Shades strong enough for an icon on white and a band on either theme's card.
constexpr std::array<QRgb, SubjectCardPalette::size> shades {
    0xE53935, // red
    0xD81B60, // pink
    0x8E24AA, // purple
    0x5E35B1, // deep purple
    0x3949AB, // indigo
    0x1E88E5, // blue
    0x039BE5, // light blue
    0x00ACC1, // cyan
    0x00897B, // teal
    0x43A047, // green
    0x7CB342, // light green
    0xC0CA33, // lime
    0xFDD835, // yellow
    0xFFB300, // amber
    0xFB8C00, // orange
    0xF4511E, // deep orange
    0x6D4C41, // brown
    0x546E7A, // blue grey
};

} // namespace

int SubjectCardPalette::indexFor(const QString &name)
{
    quint64 sum = 0;
    for (const QChar unit : name)
        sum += unit.unicode();
    return int(sum % size);
}

QColor SubjectCardPalette::color(int index)
{
    return QColor::fromRgb(shades[std::size_t(((index % size) + size) % size)]);
}
