/*
 * Derives the enrolled course ids: courses c1, c2, c1 and an entry without a course give c1, c2.
 */
#include "features/students/bloc/student_details_state.h"

QStringList StudentDetailsState::courseIds() const
{
    QStringList ids;
    for (const StudentCourse &course : courses) {
        if (course.hasCourse && !course.courseId.isEmpty() && !ids.contains(course.courseId))
            ids.append(course.courseId);
    }
    return ids;
}
