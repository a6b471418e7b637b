#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Puts a student into a study group: the groups area's enrolment, seen from the areas that place
// students automatically. The groups area implements it and registers its instance in the service
// locator; the students area takes one at construction.
class GroupEnroller
{
public:
    virtual ~GroupEnroller() = default;

    // Enrols `studentId` in `groupId` and gives the new membership's id. Fails with the groups
    // area's own text (a full, archived or missing group, an existing membership).
    virtual QCoro::Task<QString> enrollStudentInGroup(
        QString groupId, QString studentId, std::optional<QString> notes)
        = 0;
};
