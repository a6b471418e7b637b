#pragma once

#include <QString>

#include <variant>

#include "shared/models/models.h"

// Reads the centre's subjects and course prices again; sent by the screen when it opens and by the
// state holder itself after each change.
struct LoadSubjects
{
};

struct AddSubject
{
    Subject subject;
};

struct UpdateSubject
{
    Subject subject;
};

struct DeleteSubject
{
    QString id;
};

using SubjectsEvent = std::variant<LoadSubjects, AddSubject, UpdateSubject, DeleteSubject>;
