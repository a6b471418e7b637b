#pragma once

#include <QString>

// One subject a groups screen offers (a filter chip, the group dialog's list): its id and name.
struct SubjectChoice
{
    QString id;
    QString name;

    bool operator==(const SubjectChoice &other) const = default;
};
