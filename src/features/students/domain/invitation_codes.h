#pragma once

#include <QString>

#include <optional>

// A student's invitation codes in this centre: the one the student signs in with and the one a
// parent is invited by. A code the backend did not give (or that is not known offline) is none.
struct InvitationCodes
{
    std::optional<QString> studentCode;
    std::optional<QString> parentCode;

    bool isEmpty() const { return !studentCode && !parentCode; }

    bool operator==(const InvitationCodes &other) const = default;
};
