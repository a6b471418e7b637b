#pragma once

#include <QString>

#include "core/providers/theme_mode.h"
#include "platform/change_notifier.h"

// The user's appearance settings: theme, language and currency, kept in the preferences store.
// Every setter changes the value and notifies before it stores, so the interface follows at once.
class SettingsProvider final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsProvider)
public:
    // Starts from the stored settings (light, "ar" and "EGP" where nothing is stored).
    explicit SettingsProvider(QObject *parent = nullptr);

    ThemeMode themeMode() const { return m_themeMode; }
    // The language code ("ar", "en").
    QString locale() const { return m_locale; }
    QString currency() const { return m_currency; }

    void toggleTheme(bool dark);
    void setLocale(const QString &languageCode);
    void setCurrency(const QString &currencyCode);
    void setNotificationSettings(bool email, bool sms);
    // The stored notification switches; on when never stored.
    bool notificationsEmail() const;
    bool notificationsSms() const;

private:
    void _loadSettings();

    ThemeMode m_themeMode = ThemeMode::light;
    QString m_locale = QStringLiteral("ar");
    QString m_currency = QStringLiteral("EGP");
};
