#pragma once

#include <QString>

// The TrueType families compiled into the program. They are registered once at start-up; the
// program never fetches a font.
namespace AppFonts {

inline const QString cairo = QStringLiteral("Cairo");
inline const QString outfit = QStringLiteral("Outfit");
inline const QString roboto = QStringLiteral("Roboto");
inline const QString robotoMono = QStringLiteral("Roboto Mono");

// Registers every bundled font file; returns how many were registered.
int registerBundledFonts();

// The resource path of one bundled file ("Cairo_700Bold.ttf" -> ":/fonts/Cairo_700Bold.ttf").
QString bundledFile(const QString &fileName);

} // namespace AppFonts
