#pragma once

#include <QCoroTask>
#include <QString>

#include "features/settings/bloc/settings_state.h"
#include "platform/bloc.h"

class CenterProvider;
class SettingsProvider;

// The settings screen's state holder: which section is shown, the edits of the centre's record
// and their save, the school stages, and the appearance and notification choices. It follows the
// centre context, so a change of the user's role or of the centre's stages shows at once.
class SettingsCubit final : public Cubit<SettingsState>
{
    Q_OBJECT
public:
    static inline const QString saveFailedMessage = QStringLiteral("فشل حفظ التغييرات");
    static inline const QString lastStageMessage = QStringLiteral("يجب تفعيل مرحلة واحدة على الأقل");
    static constexpr qint64 notificationsNoticeMs = 1000;

    // Both outlive the holder (the root's).
    SettingsCubit(CenterProvider &center, SettingsProvider &settings, QObject *parent = nullptr);

    // Fills the centre fields from the centre context, once; before the centre is resolved they
    // stay empty.
    void _initializeFromProvider();
    void selectSection(int index);
    void editField(CenterInfoField field, QString text);
    QCoro::Task<> _saveSettings();
    // The stage flags as the switch would leave them; refused when none would stay on.
    QCoro::Task<> _onStageToggled(bool preparatory, bool primary, bool secondary);

    void setDarkMode(bool dark);
    void setLanguage(const QString &languageCode);
    void setCurrency(const QString &currencyCode);
    void setEmailNotifications(bool on);
    void setSmsNotifications(bool on);
    // A section's own long task (the reset of this machine) shows the screen's busy layer too.
    void setBusy(bool busy);

signals:
    // A message for the user, shown for `durationMs` (0: the usual time).
    void notice(const QString &message, SettingsNoticeKind kind, qint64 durationMs);

private:
    void follow();
    void _saveNotificationSettings();

    CenterProvider &m_center;
    SettingsProvider &m_settings;
    bool m_initialized = false;
};
