/*
 * Converts JSON rows about a student into value types field by field, with JsonRead doing the
 * reading of texts and numbers.
 */
#include "features/students/data/students_answer_mapper.h"

#include "core/utils/json_read.h"

namespace {

// An empty code is no code: nobody could sign in or be invited with it.
std::optional<QString> codeOf(const QJsonObject &enrollment, const QString &key)
{
    std::optional<QString> code = JsonRead::optionalText(JsonRead::field(enrollment, key));
    // Trimming serves the test alone: a code of blanks is none, while " AB1 " is returned with its
    // spaces.
    return code && !code->trimmed().isEmpty() ? code : std::nullopt;
}

} // namespace

namespace StudentsAnswerMapper {

InvitationCodes invitationCodes(const QJsonObject &enrollment)
{
    return InvitationCodes { codeOf(enrollment, QStringLiteral("invitation_code")),
        codeOf(enrollment, QStringLiteral("parent_invitation_code")) };
}

StudentCourse studentCourse(const QJsonObject &row)
{
    using namespace JsonRead;
    StudentCourse course;
    course.isActive = row.value(QStringLiteral("status")).toString() == QStringLiteral("active");
    course.teacherNames = textList(field(row, QStringLiteral("teacher_names")));
    const QJsonValue joined = row.value(QStringLiteral("courses"));
    // A row whose joined course is null or missing still yields its status and teachers; the
    // course fields keep their defaults, so callers check hasCourse before using them.
    if (!joined.isObject())
        return course;
    const QJsonObject fields = joined.toObject();
    course.hasCourse = true;
    course.courseId = text(field(fields, QStringLiteral("id")));
    course.courseName = optionalText(field(fields, QStringLiteral("name")));
    course.fee = number(field(fields, QStringLiteral("fee")));
    return course;
}

} // namespace StudentsAnswerMapper
