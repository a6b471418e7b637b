/*
 * Checks that SettingsProvider reads theme, language and currency from the key-value store when it
 * is constructed, and writes each change back after telling its listeners. A restart is played by
 * constructing a second provider over the same store, so the tests clear the store wherever older
 * values would get in the way.
 */
#include "core/providers/settings_provider.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/key_value_store.h"
#include "support/test_environment.h"

TEST(SettingsProvider, AFirstStartIsLightArabicAndEgyptianPounds)
{
    SettingsProvider settings;
    EXPECT_EQ(settings.themeMode(), ThemeMode::light);
    EXPECT_EQ(settings.locale(), "ar");
    EXPECT_EQ(settings.currency(), "EGP");
}

TEST(SettingsProvider, StartsFromTheStoredSettings)
{
    const struct
    {
        const char *name;
        std::optional<bool> dark;
        ThemeMode theme;
    } cases[] = {
        { "dark stored", true, ThemeMode::dark },
        { "light stored", false, ThemeMode::light },
        { "nothing stored", std::nullopt, ThemeMode::light },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives the provider. Without this, the "nothing stored" case would find the
        // value left by the case before it.
        KeyValueStore::instance().clear();
        if (c.dark)
            KeyValueStore::instance().setBool("is_dark_mode", *c.dark);
        KeyValueStore::instance().setString("language_code", "en");
        KeyValueStore::instance().setString("currency", "SAR");
        SettingsProvider settings;
        EXPECT_EQ(settings.themeMode(), c.theme);
        EXPECT_EQ(settings.locale(), "en");
        EXPECT_EQ(settings.currency(), "SAR");
    }
}

TEST(SettingsProvider, EachChangeIsShownAtOnceThenKeptForTheNextStart)
{
    {
        SettingsProvider settings;
        QStringList seenBeforeStoring;
        // Reads the store at the moment of each signal, which shows whether the value was already
        // written when listeners ran.
        QObject::connect(&settings, &ChangeNotifier::changed,
            [&] { seenBeforeStoring << KeyValueStore::instance().getString("language_code").value_or("-"); });
        QSignalSpy changed(&settings, &ChangeNotifier::changed);

        settings.toggleTheme(true);
        EXPECT_EQ(settings.themeMode(), ThemeMode::dark);
        settings.setLocale("en");
        EXPECT_EQ(settings.locale(), "en");
        settings.setCurrency("USD");
        EXPECT_EQ(settings.currency(), "USD");
        EXPECT_EQ(changed.count(), 3);
        // The theme change finds no language, hence the first "-". The language change signals
        // before it writes, hence the second. Only the currency change finds "en".
        EXPECT_EQ(seenBeforeStoring, (QStringList { "-", "-", "en" }))
            << "listeners run before the value is stored";
    }
    // The first provider is gone by now, so these values can only come from the store.
    SettingsProvider restarted;
    EXPECT_EQ(restarted.themeMode(), ThemeMode::dark);
    EXPECT_EQ(restarted.locale(), "en");
    EXPECT_EQ(restarted.currency(), "USD");
    EXPECT_EQ(KeyValueStore::instance().getBool("is_dark_mode"), true);

    restarted.toggleTheme(false);
    EXPECT_EQ(SettingsProvider().themeMode(), ThemeMode::light);

    // With the store empty, a new provider is back at its defaults.
    KeyValueStore::instance().clear();
    SettingsProvider afterSignOut;
    EXPECT_EQ(afterSignOut.themeMode(), ThemeMode::light);
    EXPECT_EQ(afterSignOut.locale(), "ar");
    EXPECT_EQ(afterSignOut.currency(), "EGP");
}

TEST(SettingsProvider, StoresTheNotificationChoicesWithoutHoldingThem)
{
    SettingsProvider settings;
    QSignalSpy changed(&settings, &ChangeNotifier::changed);
    // The first argument is for e-mail and the second for SMS. They differ here so that a swap
    // would show. One call stores both and signals once.
    settings.setNotificationSettings(false, true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(KeyValueStore::instance().getBool("notifications_email"), false);
    EXPECT_EQ(KeyValueStore::instance().getBool("notifications_sms"), true);
}
