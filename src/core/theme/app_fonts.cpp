#include "core/theme/app_fonts.h"

#include <QDir>
#include <QFontDatabase>

// The font files are compiled into the static library as a resource; nothing else refers to its
// object file, so the linker would leave it out of the program unless it is named here.
static void initFontResource()
{
    Q_INIT_RESOURCE(fonts);
}

int AppFonts::registerBundledFonts()
{
    static int registered = -1;
    if (registered >= 0)
        return registered;
    registered = 0;
    initFontResource();
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) >= 0)
            ++registered;
    }
    return registered;
}
