#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"

// The subjects' gateway to the backend table "courses". Every read and write is scoped to the
// current centre (CenterScope). Holds no state; the repository and the sync engine each make their
// own. Failures keep their kind (isTransientFailure), so a caller tells a refusal from a failure
// on the way; without a centre the operations fail with "Center ID غير موجود" before any request.
class SubjectsRemoteSource final
{
public:
    // The centre's courses, each with its number of active students.
    QCoro::Task<QList<Subject>> getSubjects();
    // Fails with "فشل في جلب المادة: " and the cause; a course this centre does not have is a
    // RecordNotFoundException, so the sync push adds a course only when it is really missing.
    QCoro::Task<Subject> getSubject(QString id);
    // Inserts the course with a new code (an empty id lets the backend choose one). A user with a
    // teacher record becomes its teacher and gets the teacher_courses link. Gives the stored course.
    QCoro::Task<Subject> addSubject(Subject subject);
    // Writes the name, description and fee of this centre's course; its code and teacher stay.
    QCoro::Task<> updateSubject(Subject subject);
    QCoro::Task<> deleteSubject(QString id);
};
