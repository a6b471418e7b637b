/*
 * Turns a Student into rows of the backend's tables and ends an enrolment in one centre.
 * addStudent writes the students row first, then the enrolment, then the course links, while
 * updateStudent starts from the enrolment and follows the ids it finds there. The requests are
 * separate, so a failure leaves the earlier ones written and skips the rest. Course links are the
 * exception: a refused insert is logged and the write goes on. The helpers at the top build the
 * rows, so a column to be sent is added there.
 */
#include "features/students/data/students_remote_source.h"

#include <QJsonArray>

#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "core/utils/json_write.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"

using namespace BackendRequests;

namespace {

// Taken once per write and handed on, so created_at, updated_at and enrolled_at of one add are the
// same text.
QString nowText()
{
    return WireFormats::isoDateTime(Clock::instance().now().toLocalTime());
}

// Used for a new row only: a missing e-mail and an empty one both become null, whereas
// studentChanges() passes an empty one on.
QJsonValue emailOrNull(const std::optional<QString> &email)
{
    return email && !email->isEmpty() ? QJsonValue(*email) : QJsonValue(QJsonValue::Null);
}

// The students row of a new student, keys in the backend's documented order. It names its centre,
// as the rows of the backend's other students do: the centre's reads and its backup find it by that.
JsonFields studentRow(const Student &student, const QString &centerId, const QString &now)
{
    using JsonWrite::orNull;
    // Needs student.studentCode to be set, since it is dereferenced unchecked; addStudent fills it
    // in before calling. The one parent phone goes into both parent_phone and guardian_phone.
    return JsonFields {
        { "id", student.id },
        { "center_id", centerId },
        { "user_id", QJsonValue::Null },
        { "full_name", student.name },
        { "phone", student.phone },
        { "email", emailOrNull(student.email) },
        { "address", student.address },
        { "avatar_url", orNull(student.imageUrl) },
        { "student_code", *student.studentCode },
        { "academic_year", student.stage },
        { "parent_phone", orNull(student.parentPhone) },
        { "guardian_phone", orNull(student.parentPhone) },
        { "discount_type", student.discountType },
        { "discount_value", student.discountValue },
        { "discount_reason", orNull(student.discountReason) },
        { "created_at", now },
        { "updated_at", now },
    };
}

// An update's changes are built here, apart from the statements that co_await: GCC 12 cannot keep
// the arrays of braced lists across a suspension.
QJsonObject userChanges(const Student &student, const QString &now)
{
    using JsonWrite::orNull;
    // An update touches only the columns it names, so whatever else the users row holds stays as
    // it is.
    return QJsonObject { { QStringLiteral("full_name"), student.name },
        { QStringLiteral("email"), orNull(student.email) }, { QStringLiteral("phone"), student.phone },
        { QStringLiteral("avatar_url"), orNull(student.imageUrl) }, { QStringLiteral("updated_at"), now } };
}

// The e-mail is written as it is, an empty text included.
QJsonObject studentChanges(const Student &student, const QString &now)
{
    using JsonWrite::orNull;
    // The stage is not among these columns: updateStudent writes it to the enrolment's
    // grade_level.
    return QJsonObject { { QStringLiteral("full_name"), student.name },
        { QStringLiteral("phone"), student.phone }, { QStringLiteral("email"), orNull(student.email) },
        { QStringLiteral("address"), student.address },
        { QStringLiteral("discount_type"), student.discountType },
        { QStringLiteral("discount_value"), student.discountValue },
        { QStringLiteral("discount_reason"), orNull(student.discountReason) },
        { QStringLiteral("updated_at"), now } };
}

// One active link per id, in the order given. No ids give no rows, and _insertStudentCoursesSafe
// then sends nothing.
QList<QJsonObject> courseRows(const QString &studentId, const QStringList &courseIds, const QString &centerId)
{
    QList<QJsonObject> rows;
    for (const QString &courseId : courseIds) {
        rows.append(QJsonObject { { QStringLiteral("student_id"), studentId },
            { QStringLiteral("course_id"), courseId }, { QStringLiteral("center_id"), centerId },
            { QStringLiteral("status"), QStringLiteral("active") } });
    }
    return rows;
}

} // namespace

// Not reversible: overdue is written as "accepted", which _mapEnrollmentStatus reads back as
// "active". The switch has no default, so a compiler that checks enum switches can point at a
// status added later; until it gets a case it would be written as "accepted".
QString StudentsRemoteSource::_enrollmentStatusOf(StudentStatus status)
{
    switch (status) {
    case StudentStatus::suspended:
        return QStringLiteral("suspended");
    case StudentStatus::inactive:
        return QStringLiteral("rejected");
    case StudentStatus::active:
    case StudentStatus::overdue:
        break;
    }
    return QStringLiteral("accepted");
}

// The student is taken by value because its id and code are filled in on this copy; the caller
// learns the id from the result. A repeat merges into the same row only when it brings the same
// id: with an empty one, a new id is drawn from the clock.
QCoro::Task<AddedStudent> StudentsRemoteSource::addStudent(Student student)
{
    try {
        const QString centerId = CenterScope::require(QStringLiteral("Center ID is not available"));
        // One reading serves both defaults. For 1700000012345 the id is that whole text, and the
        // code drops its first five digits: STD-00012345.
        const QString millis = WireFormats::epochMillisText(Clock::instance().now());
        if (student.id.isEmpty())
            student.id = millis;
        if (!student.studentCode || student.studentCode->isEmpty())
            student.studentCode = QStringLiteral("STD-") + millis.mid(5);

        // An add that failed half-way is sent again by its retry or by the sync engine: the row is
        // merged on its id, and the enrolment made only when this centre has none yet.
        const QString now = nowText();
        co_await from(QStringLiteral("students"))
            .upsert(studentRow(student, centerId, now).toObject(), QStringLiteral("id"))
            .execute();
        // Only whether an enrolment exists matters, so one id is enough. The centre is part of the
        // question: an enrolment elsewhere must not stop this one.
        const QJsonArray enrolled = co_await from(QStringLiteral("student_enrollments"))
                                        .select(QStringLiteral("id"))
                                        .eq(QStringLiteral("student_id"), student.id)
                                        .eq(QStringLiteral("center_id"), centerId)
                                        .limit(1)
                                        .rows();
        if (enrolled.isEmpty()) {
            // student_user_id starts as null; while it stays so, updateStudent has no users row to
            // change and skips that step.
            const JsonFields enrollment {
                { "student_user_id", QJsonValue::Null },
                { "student_id", student.id },
                { "center_id", centerId },
                { "status", QStringLiteral("accepted") },
                { "enrolled_at", now },
                { "subscription_type", QStringLiteral("monthly") },
                { "payment_status", QStringLiteral("pending") },
                { "grade_level", student.stage },
                { "created_at", now },
            };
            co_await from(QStringLiteral("student_enrollments")).insert(enrollment.toObject()).execute();
        }
        // Comes after the enrolment and cannot undo it: when the links are refused, the add still
        // succeeds and the student stands without courses.
        if (!student.subjectIds.isEmpty()) {
            co_await _insertStudentCoursesSafe(courseRows(student.id, student.subjectIds, centerId));
            co_await _createPaymentsForNewCourses(student.subjectIds);
        }
        InvitationCodes codes = co_await getInvitationCodes(student.id);
        co_return AddedStudent { student.id, std::move(codes) };
    } catch (...) {
        // Covers all the steps above, a missing centre included, so the caller sees one kind of
        // text whichever step failed.
        rethrowWithPrefix(QStringLiteral("فشل في إضافة الطالب: "), std::current_exception());
    }
}

// The enrolment is read first because it decides whether this centre may change the student and
// which rows belong to it. A failing step ends the update with the earlier rows already changed;
// running it again writes the same values over them.
QCoro::Task<> StudentsRemoteSource::updateStudent(Student student)
{
    const QString centerId = CenterScope::require();
    const std::optional<QJsonObject> enrollment = co_await from(QStringLiteral("student_enrollments"))
                                                      .select(QStringLiteral("student_user_id,student_id"))
                                                      .eq(QStringLiteral("student_id"), student.id)
                                                      .eq(QStringLiteral("center_id"), centerId)
                                                      .maybeSingle();
    if (!enrollment)
        co_return;
    const QString now = nowText();
    const QJsonValue userId = enrollment->value(QStringLiteral("student_user_id"));
    // Null for a student without a user account, such as one made by addStudent; then only the
    // students row and the enrolment change.
    if (userId.isString()) {
        const PostgrestBuilder userUpdate = from(QStringLiteral("users"))
                                                .update(userChanges(student, now))
                                                .eq(QStringLiteral("id"), userId.toString());
        co_await userUpdate.execute();
    }
    const QJsonValue studentId = enrollment->value(QStringLiteral("student_id"));
    if (studentId.isString()) {
        const PostgrestBuilder rowUpdate = from(QStringLiteral("students"))
                                               .update(studentChanges(student, now))
                                               .eq(QStringLiteral("id"), studentId.toString());
        co_await rowUpdate.execute();
    }
    // Built before the awaited statement, for the reason given at userChanges().
    const QJsonObject enrollmentChanges { { QStringLiteral("status"), _enrollmentStatusOf(student.status) },
        { QStringLiteral("grade_level"), student.stage }, { QStringLiteral("updated_at"), now } };
    const PostgrestBuilder enrollmentUpdate = from(QStringLiteral("student_enrollments"))
                                                  .update(enrollmentChanges)
                                                  .eq(QStringLiteral("student_id"), student.id)
                                                  .eq(QStringLiteral("center_id"), centerId);
    co_await enrollmentUpdate.execute();

    // Only adds. With A and B on the backend and B, C, C in the student, B is already there, the
    // second C is already in `added`, and one row for C is written. A stays, since dropping
    // courses is left to updateStudentSubjects.
    const QStringList current = co_await getStudentSubjectIds(student.id);
    QStringList added;
    for (const QString &courseId : std::as_const(student.subjectIds)) {
        if (!current.contains(courseId) && !added.contains(courseId))
            added.append(courseId);
    }
    if (!added.isEmpty()) {
        co_await _insertStudentCoursesSafe(courseRows(student.id, added, centerId));
        co_await _createPaymentsForNewCourses(added);
    }
}

QCoro::Task<> StudentsRemoteSource::deleteStudent(QString studentId)
{
    // Only this centre's enrolment ends: the same student may still study at another centre.
    const QString centerId = CenterScope::require();
    // Both filters are needed: by the student alone, the delete would reach the enrolments at
    // other centres too. The students row itself is not touched.
    co_await from(QStringLiteral("student_enrollments"))
        .deleteRows()
        .eq(QStringLiteral("student_id"), studentId)
        .eq(QStringLiteral("center_id"), centerId)
        .execute();
}

// Swallows its failures so that addStudent and updateStudent can finish without the links. A
// caller that has to know whether they were written must read them back.
QCoro::Task<> StudentsRemoteSource::_insertStudentCoursesSafe(QList<QJsonObject> rows)
{
    if (rows.isEmpty())
        co_return;
    try {
        // Sent as one array, so all the links go in a single request; a refusal is logged once for
        // the lot.
        QJsonArray array;
        for (const QJsonObject &row : std::as_const(rows))
            array.append(row);
        co_await from(QStringLiteral("student_courses")).insert(array).execute();
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [_insertStudentCoursesSafe] Failed: ") + currentError());
    }
}

QCoro::Task<> StudentsRemoteSource::_createPaymentsForNewCourses(QStringList)
{
    // The co_return is what makes this body a coroutine, so callers can await it like the other
    // steps.
    co_return;
}
