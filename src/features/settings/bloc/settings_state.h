#pragma once

#include <QString>

// The five texts of the centre's own record, as the settings screen edits them.
struct CenterInfoFields
{
    QString name;
    QString address;
    QString phone;
    QString email;
    QString license;

    bool operator==(const CenterInfoFields &) const = default;
};

enum class CenterInfoField {
    name,
    address,
    phone,
    email,
    license,
};

// What the settings screen shows. The selected section is a position in the sections the user
// sees; the stage flags are the centre's own, as the centre context holds them.
struct SettingsState
{
    bool isManager = false;
    int selectedIndex = 0;
    // The centre fields were edited since the last successful save.
    bool hasChanges = false;
    // A save runs; the screen takes no input meanwhile.
    bool isLoading = false;
    CenterInfoFields fields;
    bool primaryStage = true;
    bool prepStage = true;
    bool secondaryStage = true;
    bool emailNotifications = true;
    bool smsNotifications = true;

    bool operator==(const SettingsState &) const = default;
};

// How a message of the settings screen reads.
enum class SettingsNoticeKind {
    success,
    failure,
    warning,
};
