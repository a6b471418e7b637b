#pragma once

#include <QString>

// The TrueType families compiled into the program; the program never fetches a font. The
// interface's own family is registered before the first page is built, the others before a page
// that may use them (a signed-in page) or just after the first frame.
namespace AppFonts {

inline const QString cairo = QStringLiteral("Cairo");
inline const QString outfit = QStringLiteral("Outfit");
inline const QString roboto = QStringLiteral("Roboto");
inline const QString robotoMono = QStringLiteral("Roboto Mono");

// Registers the interface family's files (Cairo), once; returns how many bundled files are
// registered in all.
int registerInterfaceFonts();
// Registers every bundled font file not registered yet; returns how many are registered in all.
int registerBundledFonts();

// The resource path of one bundled file ("Cairo_700Bold.ttf" -> ":/fonts/Cairo_700Bold.ttf").
QString bundledFile(const QString &fileName);

} // namespace AppFonts
