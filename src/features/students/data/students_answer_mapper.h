#pragma once

#include <QJsonObject>

#include "features/students/domain/invitation_codes.h"
#include "features/students/domain/student_course.h"

// Reads the backend's rows about a student into the students area's value types.
namespace StudentsAnswerMapper {

// A student_enrollments row with "invitation_code" and "parent_invitation_code"; a code that is
// missing, null or empty is none.
InvitationCodes invitationCodes(const QJsonObject &enrollment);
// A student_courses row with its course under "courses" ("id", "name", "fee").
StudentCourse studentCourse(const QJsonObject &row);

} // namespace StudentsAnswerMapper
