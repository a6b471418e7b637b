/*
 * Builds the settings sidebar from one ordered table of sections, with titles and group headings
 * already picked in one language. visibleTo takes the whole table and, for anyone but a manager,
 * drops the rows that isManagersOnly names. Table and check are tied only by the id strings, so an
 * id renamed in one must be renamed in the other.
 */
#include "features/settings/bloc/settings_sections.h"

#include "core/l10n/app_strings.h"

// An id not listed here counts as everybody's, so a new section shows to non-managers until it is
// added.
bool SettingsSections::isManagersOnly(const QString &sectionId)
{
    return sectionId == u"center" || sectionId == u"billing" || sectionId == u"prices" || sectionId == u"team"
        || sectionId == u"backup";
}

QList<SettingsSection> SettingsSections::_getSections(const AppStrings &s)
{
    const QString general = s.pick(u"عام", u"General");
    const QString administration = s.pick(u"الإدارة", u"Administration");
    const QString system = s.pick(u"النظام", u"System");
    return {
        { QStringLiteral("center"), s.pick(u"بيانات الحساب والمعلم", u"Teacher & Profile Info"), general,
            0xFF6366F1 },
        { QStringLiteral("billing"), s.pick(u"نظام الدفع", u"Billing"), general, 0xFF10B981 },
        { QStringLiteral("prices"), s.pick(u"جدول الأسعار", u"Price List"), general, 0xFFF59E0B },
        { QStringLiteral("appearance"), s.pick(u"المظهر", u"Appearance"), general, 0xFFEC4899 },
        { QStringLiteral("team"), s.pick(u"إدارة الفريق", u"Team"), administration, 0xFF0EA5E9 },
        { QStringLiteral("notifications"), s.pick(u"الإشعارات", u"Notifications"), system, 0xFFF97316 },
        { QStringLiteral("backup"), s.pick(u"النسخ الاحتياطي", u"Backup"), system, 0xFF14B8A6 },
        { QStringLiteral("security"), s.pick(u"الأمان", u"Security"), system, 0xFFEF4444 },
        { QStringLiteral("update"), s.pick(u"تحديث التطبيق", u"App Update"), system, 0xFF6366F1 },
    };
}

QList<SettingsSection> SettingsSections::visibleTo(const AppStrings &strings, bool isManager)
{
    QList<SettingsSection> sections = _getSections(strings);
    // Removal shifts positions: index 1 is billing for a manager but notifications for anybody
    // else.
    if (!isManager)
        sections.removeIf([](const SettingsSection &section) { return isManagersOnly(section.id); });
    return sections;
}
