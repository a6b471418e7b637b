/*
 * Keeps theme, language and currency in memory and mirrors them to the key-value store. The
 * constructor fills the members from the store once; from then on their getters answer from
 * memory, and their setters update the member, notify the listeners and then write. The two
 * notification switches have no member, so their getters read the store on each call. A saved
 * value is found again only by its key string: rename a key and the value under the old one goes
 * unread.
 */
#include "core/providers/settings_provider.h"

#include "platform/key_value_store.h"

namespace {

const QString darkModeKey = QStringLiteral("is_dark_mode");
const QString languageKey = QStringLiteral("language_code");
const QString currencyKey = QStringLiteral("currency");
const QString emailNotificationsKey = QStringLiteral("notifications_email");
const QString smsNotificationsKey = QStringLiteral("notifications_sms");

} // namespace

SettingsProvider::SettingsProvider(QObject *parent)
    : ChangeNotifier(parent)
{
    _loadSettings();
}

// Sets the mode rather than flipping it: true gives dark, false gives light, and a repeated call
// leaves the mode as it was.
void SettingsProvider::toggleTheme(bool dark)
{
    m_themeMode = dark ? ThemeMode::dark : ThemeMode::light;
    notifyListeners();
    KeyValueStore::instance().setBool(darkModeKey, dark);
}

void SettingsProvider::setLocale(const QString &languageCode)
{
    m_locale = languageCode;
    notifyListeners();
    KeyValueStore::instance().setString(languageKey, languageCode);
}

void SettingsProvider::setCurrency(const QString &currencyCode)
{
    m_currency = currencyCode;
    notifyListeners();
    KeyValueStore::instance().setString(currencyKey, currencyCode);
}

void SettingsProvider::setNotificationSettings(bool email, bool sms)
{
    notifyListeners();
    KeyValueStore &store = KeyValueStore::instance();
    store.setBool(emailNotificationsKey, email);
    store.setBool(smsNotificationsKey, sms);
}

bool SettingsProvider::notificationsEmail() const
{
    return KeyValueStore::instance().getBool(emailNotificationsKey).value_or(true);
}

bool SettingsProvider::notificationsSms() const
{
    return KeyValueStore::instance().getBool(smsNotificationsKey).value_or(true);
}

void SettingsProvider::_loadSettings()
{
    // The store answers at once, so the first frame is already drawn with the saved theme and language.
    const KeyValueStore &store = KeyValueStore::instance();
    m_themeMode = store.getBool(darkModeKey).value_or(false) ? ThemeMode::dark : ThemeMode::light;
    m_locale = store.getString(languageKey).value_or(QStringLiteral("ar"));
    m_currency = store.getString(currencyKey).value_or(QStringLiteral("EGP"));
}
