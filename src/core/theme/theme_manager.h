#pragma once

#include <QObject>
#include <QString>

#include "core/providers/theme_mode.h"
#include "core/theme/app_theme.h"

// Puts the chosen theme and language on the whole application: the palette, the style sheet and
// the base font restyle every open window, and the language decides the layout direction. The
// settings call it whenever the saved choices change; components that paint themselves read the
// active theme here and listen to themeChanged.
class ThemeManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeManager)
public:
    static ThemeManager &instance();

    void apply(ThemeMode mode, const QString &languageCode);
    void setThemeMode(ThemeMode mode) { apply(mode, m_languageCode); }
    void setLanguage(const QString &languageCode) { apply(m_mode, languageCode); }

    ThemeMode mode() const { return m_mode; }
    QString languageCode() const { return m_languageCode; }
    const AppTheme &theme() const { return m_theme; }
    bool isDark() const { return m_theme.isDark(); }

    // Arabic lays the program out right to left; every other language left to right.
    static Qt::LayoutDirection directionFor(const QString &languageCode);

    // Back to the light theme in Arabic (tests start from here).
    void reset() { apply(ThemeMode::light, QStringLiteral("ar")); }

signals:
    void themeChanged();

private:
    ThemeManager();

    ThemeMode m_mode = ThemeMode::light;
    QString m_languageCode = QStringLiteral("ar");
    AppTheme m_theme;
};
