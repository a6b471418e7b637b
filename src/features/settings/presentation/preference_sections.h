#pragma once

class QWidget;
class SettingsCubit;
class SettingsProvider;

// The user's own choices: the appearance (theme, language, currency) and the two notification
// switches. Both act through the screen's state holder.
namespace PreferenceSections {

QWidget *_buildAppearanceSection(bool dark, const SettingsProvider &settings, SettingsCubit &cubit);
QWidget *_buildNotificationsSection(bool dark, SettingsCubit &cubit);

} // namespace PreferenceSections
