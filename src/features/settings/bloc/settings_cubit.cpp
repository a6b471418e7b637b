/*
 * Holds the state of the settings screen: the chosen section, the centre's editable details, the
 * enabled stages and the notification switches. Role and stages flow in from the centre context,
 * at construction and on each of its change signals, through withCentre(). The detail fields are
 * filled once by _initializeFromProvider(), then changed by editField() and sent by
 * _saveSettings(). Theme, language, currency and notifications go straight to the settings
 * provider, and outcomes are told through the notice signal.
 */
#include "features/settings/bloc/settings_cubit.h"

#include <QJsonObject>
#include <QPointer>

#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/providers/settings_provider.h"
#include "core/supabase/backend_requests.h"

namespace {

// Takes the state by value and returns the adjusted copy, so text being edited and the other flags
// pass through untouched.
SettingsState withCentre(SettingsState state, const CenterProvider &center)
{
    // While the role stays the same, a change signal from the context leaves the user in the
    // section they chose.
    if (state.isManager != center.isManager()) {
        // Another role sees other sections: the first of them is the one shown.
        state.isManager = center.isManager();
        state.selectedIndex = 0;
    }
    state.primaryStage = center.primaryStageEnabled();
    state.prepStage = center.prepStageEnabled();
    state.secondaryStage = center.secondaryStageEnabled();
    return state;
}

} // namespace

SettingsCubit::SettingsCubit(CenterProvider &center, SettingsProvider &settings, QObject *parent)
    : Cubit(SettingsState {}, parent)
    , m_center(center)
    , m_settings(settings)
{
    SettingsState start = state();
    // Set ahead of withCentre(), which then finds the same role and leaves the initial section
    // alone.
    start.isManager = center.isManager();
    start.emailNotifications = settings.notificationsEmail();
    start.smsNotifications = settings.notificationsSms();
    emitState(withCentre(start, center));
    connect(&center, &CenterProvider::changed, this, &SettingsCubit::follow);
}

void SettingsCubit::follow()
{
    emitState(withCentre(state(), m_center));
}

void SettingsCubit::_initializeFromProvider()
{
    // Only the first call can fill the fields, so a later one never overwrites text the user is
    // editing.
    if (m_initialized)
        return;
    m_initialized = true;
    const std::optional<QString> centerId = m_center.centerId();
    if (!centerId || centerId->isEmpty())
        return;
    // Missing centre data, or a name that is not a string, gives an empty name. hasChanges is not
    // touched, since filling the form is not an edit.
    SettingsState next = state();
    // The row's own name: the context's stand-in name would rename the centre at the next save.
    next.fields.name
        = m_center.centerData().value_or(QJsonObject {}).value(QStringLiteral("name")).toString();
    next.fields.address = m_center.centerAddress();
    next.fields.phone = m_center.centerPhone();
    next.fields.email = m_center.centerEmail();
    next.fields.license = m_center.licenseNumber();
    emitState(std::move(next));
}

void SettingsCubit::selectSection(int index)
{
    SettingsState next = state();
    next.selectedIndex = index;
    emitState(std::move(next));
}

void SettingsCubit::editField(CenterInfoField field, QString text)
{
    SettingsState next = state();
    switch (field) {
    case CenterInfoField::name:
        next.fields.name = std::move(text);
        break;
    case CenterInfoField::address:
        next.fields.address = std::move(text);
        break;
    case CenterInfoField::phone:
        next.fields.phone = std::move(text);
        break;
    case CenterInfoField::email:
        next.fields.email = std::move(text);
        break;
    case CenterInfoField::license:
        next.fields.license = std::move(text);
        break;
    }
    // Set on every call without comparing texts, so typing a value back to what it was still
    // counts as a change.
    next.hasChanges = true;
    emitState(std::move(next));
}

QCoro::Task<> SettingsCubit::_saveSettings()
{
    // One save at a time: a call made while isLoading is set returns without a notice. The flag is
    // shared with setBusy(), so setBusy(true) holds saves back as well.
    if (state().isLoading)
        co_return;
    QPointer<SettingsCubit> alive(this);
    SettingsState busy = state();
    busy.isLoading = true;
    emitState(busy);
    const CenterInfoFields fields = busy.fields;
    try {
        // The arguments go in the order address, email, license, name, phone. All are strings, so
        // a swapped pair would compile and store values in the wrong places. Only the sent copies
        // are trimmed; the state keeps the text as typed.
        QCoro::Task<bool> saving = m_center.updateCenterInfo(fields.address.trimmed(), fields.email.trimmed(),
            fields.license.trimmed(), fields.name.trimmed(), fields.phone.trimmed());
        const bool saved = co_await std::move(saving);
        if (!alive)
            co_return;
        if (saved) {
            // Read afresh after the wait: follow() or another setter may have changed the state
            // meanwhile, and writing `busy` back would undo that.
            SettingsState next = state();
            next.hasChanges = false;
            emitState(std::move(next));
            emit notice(AppStrings::of().settingsSaved(), SettingsNoticeKind::success, 0);
        } else {
            emit notice(saveFailedMessage, SettingsNoticeKind::failure, 0);
        }
    } catch (...) {
        if (!alive)
            co_return;
        emit notice(QStringLiteral("خطأ: ") + UserFacingError::current(), SettingsNoticeKind::failure, 0);
    }
    // Reached after a success, a refused save and an exception alike, so the form does not stay
    // locked. Only a destroyed holder skips it.
    SettingsState done = state();
    done.isLoading = false;
    emitState(std::move(done));
}

void SettingsCubit::setBusy(bool busy)
{
    SettingsState next = state();
    next.isLoading = busy;
    emitState(std::move(next));
}

QCoro::Task<> SettingsCubit::_onStageToggled(bool preparatory, bool primary, bool secondary)
{
    // At least one stage must stay enabled. Switching off the last one gives three false values,
    // which end in a warning with no request sent.
    if (!preparatory && !primary && !secondary) {
        emit notice(lastStageMessage, SettingsNoticeKind::warning, 0);
        co_return;
    }
    QPointer<SettingsCubit> alive(this);
    // The order differs from this method's own: primary comes first here, preparatory first in the
    // signature. With three bools the compiler would not notice a mix-up.
    QCoro::Task<bool> updating = m_center.updateEnabledStages(primary, preparatory, secondary);
    const bool updated = co_await std::move(updating);
    if (!alive)
        co_return;
    // The stage flags in the state are not set here; they follow from the context's change signal
    // through follow(). If the context has no error text, the failure notice is the prefix alone.
    if (updated)
        emit notice(QStringLiteral("✅ تم تحديث المراحل التعليمية"), SettingsNoticeKind::success, 0);
    else
        emit notice(QStringLiteral("❌ فشل التحديث: ") + m_center.error().value_or(QString()),
            SettingsNoticeKind::failure, 0);
}

void SettingsCubit::setDarkMode(bool dark)
{
    const AppStrings strings = AppStrings::of();
    m_settings.toggleTheme(dark);
    emit notice(
        dark ? strings.darkModeEnabled() : strings.lightModeEnabled(), SettingsNoticeKind::success, 0);
}

void SettingsCubit::setLanguage(const QString &languageCode)
{
    // Worded in the language that was current until now: the change switches the whole program.
    const AppStrings strings = AppStrings::of();
    // Any code other than "ar" is announced as English.
    const QString message
        = languageCode == u"ar" ? strings.languageChangedToArabic() : strings.languageChangedToEnglish();
    m_settings.setLocale(languageCode);
    emit notice(message, SettingsNoticeKind::success, 0);
}

void SettingsCubit::setCurrency(const QString &currencyCode)
{
    const AppStrings strings = AppStrings::of();
    m_settings.setCurrency(currencyCode);
    emit notice(strings.currencyChanged(), SettingsNoticeKind::success, 0);
}

void SettingsCubit::setEmailNotifications(bool on)
{
    SettingsState next = state();
    next.emailNotifications = on;
    // Must come before the save, which takes both switches from the state. Turning email on while
    // SMS is off stores true and false; saving first would store the old email value.
    emitState(std::move(next));
    _saveNotificationSettings();
}

void SettingsCubit::setSmsNotifications(bool on)
{
    SettingsState next = state();
    next.smsNotifications = on;
    emitState(std::move(next));
    _saveNotificationSettings();
}

void SettingsCubit::_saveNotificationSettings()
{
    m_settings.setNotificationSettings(state().emailNotifications, state().smsNotifications);
    emit notice(
        QStringLiteral("تم حفظ إعدادات الإشعارات"), SettingsNoticeKind::success, notificationsNoticeMs);
}
