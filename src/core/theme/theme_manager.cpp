#include "core/theme/theme_manager.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "core/l10n/qt_translations.h"
#include "core/theme/dark_theme.h"
#include "core/theme/light_theme.h"

// The style sheet's images live in the library's resource, which the linker keeps only when it is
// named.
static void initThemeResource()
{
    Q_INIT_RESOURCE(resources);
}

ThemeManager::ThemeManager()
    : m_theme(LightTheme::theme())
{
    initThemeResource();
}

ThemeManager &ThemeManager::instance()
{
    static ThemeManager manager;
    return manager;
}

Qt::LayoutDirection ThemeManager::directionFor(const QString &languageCode)
{
    return languageCode == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
}

void ThemeManager::apply(ThemeMode mode, const QString &languageCode)
{
    m_mode = mode;
    m_languageCode = languageCode;
    m_theme = mode == ThemeMode::dark ? DarkTheme::theme() : LightTheme::theme();

    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The style sheet sits on top of Fusion, which honours the palette on every platform.
        if (app->styleSheet().isEmpty() && QApplication::style()->name() != QLatin1String("fusion"))
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(m_theme.palette());
        QApplication::setFont(AppTypography::bodyMediumStyle().font());
        app->setStyleSheet(m_theme.styleSheet());
        QApplication::setLayoutDirection(directionFor(languageCode));
        QtTranslations::use(languageCode);
    }
    emit themeChanged();
}
