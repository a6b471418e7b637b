/*
 * Turns font file paths into the family names a document is set in, registering each file with
 * Qt's application fonts on first use and answering later requests from a cache.
 */
#include "core/pdf/pdf_fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

#include "core/fonts/app_fonts.h"
#include "core/pdf/pdf_exception.h"

namespace {

QString familyOf(const QString &path)
{
    // Registering a file again would add a duplicate face on every export.
    static QHash<QString, QString> registered;
    if (const auto it = registered.constFind(path); it != registered.cend())
        return *it;
    // A negative id means Qt could not load the file; it ends in the same exception as a file
    // without families.
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw PdfException(QStringLiteral("Could not load the font %1").arg(path));
    // Reached only after success, so a path that failed is tried again on the next call.
    registered.insert(path, families.first());
    return families.first();
}

} // namespace

PdfFontFiles PdfFontFiles::bundled()
{
    return { AppFonts::bundledFile(QStringLiteral("Cairo_400Regular.ttf")),
        AppFonts::bundledFile(QStringLiteral("Cairo_700Bold.ttf")) };
}

PdfFonts PdfFonts::load(const PdfFontFiles &files)
{
    return { familyOf(files.regular), familyOf(files.bold) };
}
