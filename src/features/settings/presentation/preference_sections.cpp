/*
 * Builds two columns of settings tiles that hold no state of their own. Each builder makes a fresh
 * widget, lays it out through `sectionLayout`, fills the tiles with the values current at that
 * moment, and hands every tile a callback that passes the user's choice to the `SettingsCubit`.
 * That cubit must outlive the tiles.
 */
#include "features/settings/presentation/preference_sections.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "core/l10n/app_strings.h"
#include "core/providers/settings_provider.h"
#include "features/settings/bloc/settings_cubit.h"
#include "features/settings/presentation/settings_tiles.h"

namespace {

// Installs the layout on `section` and puts the title in first, so callers only append their tiles
// below it.
QVBoxLayout *sectionLayout(QWidget *section, const QString &title)
{
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(SettingsTiles::sectionTitle(title));
    return layout;
}

} // namespace

namespace PreferenceSections {

QWidget *_buildAppearanceSection(bool dark, const SettingsProvider &settings, SettingsCubit &cubit)
{
    const AppStrings s = AppStrings::of();
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("appearanceSection"));
    QVBoxLayout *layout = sectionLayout(section, s.appearance());
    // The callbacks run long after this function has returned, so they copy this pointer.
    SettingsCubit *holder = &cubit;
    layout->addWidget(SettingsTiles::_buildSwitchTile(s.darkMode(), s.enableDarkMode(), AppIcon::lightbulb,
        settings.themeMode() == ThemeMode::dark, dark, QStringLiteral("darkModeSwitch"),
        [holder](bool on) { holder->setDarkMode(on); }));
    // Each pair holds the code first and the label second: the code goes to `setLanguage`, the
    // label is only for reading.
    layout->addWidget(
        SettingsTiles::_buildDropdownTile(s.language(), s.appLanguage(), AppIcon::chat, settings.locale(),
            { { QStringLiteral("ar"), s.arabic() }, { QStringLiteral("en"), s.english() } }, dark,
            QStringLiteral("languageChoice"), [holder](const QString &code) { holder->setLanguage(code); }));
    layout->addWidget(SettingsTiles::_buildDropdownTile(s.currency(), s.defaultCurrency(), AppIcon::money,
        settings.currency(),
        { { QStringLiteral("EGP"), s.egp() }, { QStringLiteral("SAR"), s.sar() },
            { QStringLiteral("USD"), s.usd() } },
        dark, QStringLiteral("currencyChoice"),
        [holder](const QString &code) { holder->setCurrency(code); }));
    // Takes up the spare height so the tiles stay together at the top.
    layout->addStretch();
    return section;
}

// Unlike the appearance values, which come from `SettingsProvider`, both switches start from the
// cubit's own state, read once here.
QWidget *_buildNotificationsSection(bool dark, SettingsCubit &cubit)
{
    const AppStrings s = AppStrings::of();
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("notificationsSection"));
    QVBoxLayout *layout = sectionLayout(section, s.notifications());
    SettingsCubit *holder = &cubit;
    layout->addWidget(SettingsTiles::_buildSwitchTile(s.emailNotifications(),
        QStringLiteral("تلقي إشعارات عبر البريد الإلكتروني"), AppIcon::chat, cubit.state().emailNotifications,
        dark, QStringLiteral("emailNotificationsSwitch"),
        [holder](bool on) { holder->setEmailNotifications(on); }));
    layout->addWidget(SettingsTiles::_buildSwitchTile(s.smsNotifications(),
        QStringLiteral("تلقي رسائل نصية SMS"), AppIcon::bell, cubit.state().smsNotifications, dark,
        QStringLiteral("smsNotificationsSwitch"), [holder](bool on) { holder->setSmsNotifications(on); }));
    layout->addStretch();
    return section;
}

} // namespace PreferenceSections
