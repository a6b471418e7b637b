#pragma once

#include <QString>

#include "features/students/domain/invitation_codes.h"

// What adding a student came to. An add the backend took gives the student's codes; one stored
// locally and queued for the sync engine (`offline`) has none yet.
struct AddedStudent
{
    QString studentId;
    InvitationCodes codes;
    bool offline = false;

    bool operator==(const AddedStudent &other) const = default;
};
