#include "core/fonts/app_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QResource>

// Resources compiled into a static library are only linked in when something names them. The
// icons' resource belongs to the screens' library, which names it itself (ThemeManager).
static void initBundledResources()
{
    static const bool initialised = [] {
        Q_INIT_RESOURCE(fonts);
        return true;
    }();
    Q_UNUSED(initialised);
}

int AppFonts::registerBundledFonts()
{
    static int registered = -1;
    if (registered >= 0)
        return registered;
    initBundledResources();
    registered = 0;
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        // The font database reads the program's own copy of an uncompressed file: nothing is
        // copied, and the pages of a face nothing draws are never read.
        const QResource resource(fonts.filePath(file));
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
            : resource.uncompressedData();
        if (QFontDatabase::addApplicationFontFromData(data) >= 0)
            ++registered;
    }
    return registered;
}

QString AppFonts::bundledFile(const QString &fileName)
{
    initBundledResources();
    return QStringLiteral(":/fonts/") + fileName;
}
