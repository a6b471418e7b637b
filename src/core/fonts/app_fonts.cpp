#include "core/fonts/app_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QResource>
#include <QSet>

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

namespace {

// Registers the bundled files whose names start with `prefix` that are not registered yet;
// answers how many bundled files are registered in all.
int registerFiles(const QString &prefix)
{
    static QSet<QString> registered;
    initBundledResources();
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &file : fonts.entryList({ prefix + QStringLiteral("*.ttf") }, QDir::Files)) {
        if (registered.contains(file))
            continue;
        // The font database reads the program's own copy of an uncompressed file: nothing is
        // copied, and the pages of a face nothing draws are never read.
        const QResource resource(fonts.filePath(file));
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
            : resource.uncompressedData();
        if (QFontDatabase::addApplicationFontFromData(data) >= 0)
            registered.insert(file);
    }
    return int(registered.size());
}

} // namespace

int AppFonts::registerInterfaceFonts()
{
    return registerFiles(QStringLiteral("Cairo_"));
}

int AppFonts::registerBundledFonts()
{
    return registerFiles(QString());
}

QString AppFonts::bundledFile(const QString &fileName)
{
    initBundledResources();
    return QStringLiteral(":/fonts/") + fileName;
}
