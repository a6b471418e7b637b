#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A staff account of the centre as the team list shows it.
struct TeamMember
{
    QString id;
    std::optional<QString> fullName;
    QString phone;
    std::optional<QString> role; // none: the row has no role
    bool isActive = true; // an absent flag counts as active

    static TeamMember fromJson(const QJsonObject &row);
    bool operator==(const TeamMember &) const = default;
};
