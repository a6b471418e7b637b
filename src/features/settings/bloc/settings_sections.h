#pragma once

#include <QList>
#include <QRgb>
#include <QString>

class AppStrings;

// One entry of the settings screen's sidebar.
struct SettingsSection
{
    QString id;
    QString title;
    // The sidebar's group heading, in the same language as the title.
    QString group;
    QRgb accent = 0;

    bool operator==(const SettingsSection &) const = default;
};

// The settings screen's sections in sidebar order, in the language of `strings`.
struct SettingsSections
{
    // The centre's sections: its record, prices, billing, team and backup. The others (appearance
    // and language, notifications, the own password, updates) are every person's own.
    static bool isManagersOnly(const QString &sectionId);
    static QList<SettingsSection> _getSections(const AppStrings &strings);
    // The sections a user with that role in the centre sees: a manager all of them, anybody else
    // those that are not the managers' own.
    static QList<SettingsSection> visibleTo(const AppStrings &strings, bool isManager);
};
