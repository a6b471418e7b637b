/*
 * Looks up the six colours of a tone in a fixed table with one row for dark and one for light. The
 * short overload asks ThemeManager which theme is active and passes the answer to the other, which
 * depends on its arguments alone. The result is a copy, so a widget that keeps it must ask again
 * after themeChanged.
 */
#include "core/theme/tone_colors.h"

#include "core/theme/theme_manager.h"

ToneColors ToneColors::of(Tone tone)
{
    return of(tone, ThemeManager::instance().isDark());
}

ToneColors ToneColors::of(Tone tone, bool dark)
{
    const QColor white(Qt::white);
    // Values go in by position: strong, deep, tint, border, filled, onFilled. All six are QColor,
    // so swapped entries still compile. Green in dark gives 0x4ADE80 for strong on the tint
    // 0x123524.
    switch (tone) {
    case Tone::green:
        return dark ? ToneColors { QColor(0x4ADE80), QColor(0xBBF7D0), QColor(0x123524), QColor(0x166534),
            QColor(0x15803D), white }
                    : ToneColors { QColor(0x15803D), QColor(0x14532D), QColor(0xDCFCE7), QColor(0x86EFAC),
                          QColor(0x16A34A), white };
    case Tone::blue:
        return dark ? ToneColors { QColor(0x60A5FA), QColor(0xBFDBFE), QColor(0x172554), QColor(0x1E40AF),
            QColor(0x2563EB), white }
                    : ToneColors { QColor(0x2563EB), QColor(0x1E3A8A), QColor(0xDBEAFE), QColor(0x93C5FD),
                          QColor(0x2563EB), white };
    case Tone::orange:
        return dark ? ToneColors { QColor(0xFDBA74), QColor(0xFED7AA), QColor(0x3B1D0B), QColor(0x9A3412),
            QColor(0xC2410C), white }
                    : ToneColors { QColor(0xC2410C), QColor(0x7C2D12), QColor(0xFFEDD5), QColor(0xFDBA74),
                          QColor(0xC2410C), white };
    case Tone::purple:
        return dark ? ToneColors { QColor(0xC4B5FD), QColor(0xDDD6FE), QColor(0x2E1065), QColor(0x6D28D9),
            QColor(0x7C3AED), white }
                    : ToneColors { QColor(0x7C3AED), QColor(0x4C1D95), QColor(0xF3E8FF), QColor(0xC4B5FD),
                          QColor(0x7C3AED), white };
    case Tone::red:
        return dark ? ToneColors { QColor(0xF87171), QColor(0xFECACA), QColor(0x3F1212), QColor(0x991B1B),
            QColor(0xDC2626), white }
                    : ToneColors { QColor(0xDC2626), QColor(0x7F1D1D), QColor(0xFEE2E2), QColor(0xFCA5A5),
                          QColor(0xDC2626), white };
    case Tone::grey:
        // Grey leaves the switch for the return below, which also gives a result for a value
        // outside the listed tones.
        break;
    }
    return dark ? ToneColors { QColor(0x94A3B8), QColor(0xE2E8F0), QColor(0x1F2937), QColor(0x374151),
        QColor(0x475569), white }
                : ToneColors { QColor(0x64748B), QColor(0x334155), QColor(0xF1F5F9), QColor(0xCBD5E1),
                      QColor(0x475569), white };
}
