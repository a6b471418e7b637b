#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/theme/app_icons.h"
#include "features/settings/bloc/security_cubit.h"

class AppRouter;
class SettingsCubit;

// What the program's shell lends the security section.
struct SecuritySectionHooks
{
    // The program's one sign-out: its dialog over `from`'s window, with the unsynced changes.
    std::function<void(QWidget *from)> signOut;
    // The line naming the unsynced changes that would be lost (none: they could not be counted).
    std::function<QString(std::optional<int> count)> unsyncedWarning;
};

// The settings' "security" section: the password change, the sign-out and, for the centre's
// managers, in a danger zone, the reset of this machine. Its texts are Arabic in both languages.
class SecuritySection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecuritySection)
public:
    // `settings` is the screen's holder, whose busy layer covers the screen while a reset runs.
    SecuritySection(SecurityServices services, SecuritySectionHooks hooks, SettingsCubit &settings,
        QWidget *parent = nullptr);

private:
    void _buildSecuritySection();
    QWidget *_buildDangerZoneCard();
    QWidget *entry(const QString &name, AppIcon icon, const QColor &iconColor, const QString &title,
        const QColor &titleColor, const QString &subtitle, bool chevron, void (SecuritySection::*onClick)());
    void _showChangePasswordDialog();
    void _logout();
    void _confirmAppReset();
    void _handleAppReset(UnsyncedChanges shown);
    // Shows how the reset ended, also when this section was closed under it: the sign-in page
    // after a success, and the message.
    static QCoro::Task<> showResetOutcome(
        QCoro::Task<AppResetOutcome> reset, QPointer<AppRouter> router, QPointer<QWidget> window);

    SecurityCubit m_cubit;
    SecuritySectionHooks m_hooks;
    bool m_dark;
    bool m_isManager;
};
