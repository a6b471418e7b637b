/*
 * Writes chosen fields of one student to the backend, spread over the student, account, enrolment
 * and course rows. A caller first takes the row's change time with studentChangeStamp, then hands
 * it back with the fields to updateStudentFields. That method claims the student row on the change
 * time before it touches another table, and awaits each request before sending the next, so a
 * throw stops the ones that follow.
 */
#include "features/students/data/students_remote_source.h"

#include <QJsonArray>

#include <stdexcept>

#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/json_write.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"

using namespace BackendRequests;
using Field = StudentEdit::Field;

namespace {

// The students row's column of each field it holds.
const QList<std::pair<Field, QString>> studentColumns {
    { Field::name, QStringLiteral("full_name") },
    { Field::phone, QStringLiteral("phone") },
    { Field::email, QStringLiteral("email") },
    { Field::address, QStringLiteral("address") },
    { Field::discountType, QStringLiteral("discount_type") },
    { Field::discountValue, QStringLiteral("discount_value") },
    { Field::discountReason, QStringLiteral("discount_reason") },
};

// The signed-in student's own account keeps these too.
const QList<std::pair<Field, QString>> userColumns {
    { Field::name, QStringLiteral("full_name") },
    { Field::phone, QStringLiteral("phone") },
    { Field::email, QStringLiteral("email") },
    { Field::imageUrl, QStringLiteral("avatar_url") },
};

// Fields without a column in the given list are passed over. For name and imageUrl, studentColumns
// gives full_name alone, while userColumns gives full_name and avatar_url.
QJsonObject changesOf(
    const Student &student, const QList<Field> &fields, const QList<std::pair<Field, QString>> &columns)
{
    QJsonObject changes;
    for (const auto &[field, column] : columns) {
        if (fields.contains(field))
            changes.insert(column, StudentEdit::valueOf(student, field));
    }
    return changes;
}

} // namespace

// The answer has three shapes that updateStudentFields treats differently: nullopt when there is
// no row, JSON null when the row has no change time as text, and otherwise the text itself.
QCoro::Task<std::optional<QJsonValue>> StudentsRemoteSource::studentChangeStamp(QString studentId)
{
    const std::optional<QJsonObject> row = co_await from(QStringLiteral("students"))
                                               .select(QStringLiteral("updated_at"))
                                               .eq(QStringLiteral("id"), studentId)
                                               .maybeSingle();
    if (!row)
        co_return std::nullopt;
    const QJsonValue stamp = row->value(QStringLiteral("updated_at"));
    co_return stamp.isString() ? stamp : QJsonValue(QJsonValue::Null);
}

// Values are taken from the student for the named fields alone; its id is used in any case to find
// the rows.
QCoro::Task<> StudentsRemoteSource::updateStudentFields(
    Student student, QList<Field> fields, std::optional<QJsonValue> stamp)
{
    const QString centerId = CenterScope::require();
    const std::optional<QJsonObject> enrollment = co_await from(QStringLiteral("student_enrollments"))
                                                      .select(QStringLiteral("student_user_id,student_id"))
                                                      .eq(QStringLiteral("student_id"), student.id)
                                                      .eq(QStringLiteral("center_id"), centerId)
                                                      .maybeSingle();
    // A student without an enrolment at the current centre is left as is, with no write and no
    // error.
    if (!enrollment)
        co_return;
    // Taken once, so the rows touched by one edit carry the same change time.
    const QString now = WireFormats::isoDateTime(Clock::instance().now().toLocalTime());

    // The row is claimed first, on the change time the fields were weighed against: a write that
    // came in since makes this one match nothing, and nothing of it is written.
    const QJsonValue rowId = enrollment->value(QStringLiteral("student_id"));
    if (rowId.isString()) {
        QJsonObject changes = changesOf(student, fields, studentColumns);
        // Added even when no other column changes: an edit of stage alone still sends this update,
        // and so still makes the claim.
        changes.insert(QStringLiteral("updated_at"), now);
        PostgrestBuilder claim
            = from(QStringLiteral("students")).update(changes).eq(QStringLiteral("id"), rowId.toString());
        // In SQL nothing equals null, so a row without a change time needs the "is null" filter to
        // match. With no stamp at all, no condition is added and the row is written whatever its
        // time.
        if (stamp && stamp->isString())
            claim.eq(QStringLiteral("updated_at"), stamp->toString());
        else if (stamp)
            claim.isFilter(QStringLiteral("updated_at"), QVariant());
        // Asks for the changed rows back, because their number is how the claim is judged.
        claim.select(QStringLiteral("id"));
        const QJsonArray claimed = co_await claim.rows();
        // Has to come before the writes below, which carry no condition on the change time
        // themselves.
        if (claimed.isEmpty())
            throw std::runtime_error(
                "the student was changed on the backend while this change was on its way");
    }

    const QJsonValue userId = enrollment->value(QStringLiteral("student_user_id"));
    QJsonObject userChanges = changesOf(student, fields, userColumns);
    // Emptiness is tested before updated_at goes in; afterwards the object would never be empty.
    // An enrolment without an account id skips this write.
    if (userId.isString() && !userChanges.isEmpty()) {
        userChanges.insert(QStringLiteral("updated_at"), now);
        const PostgrestBuilder userUpdate
            = from(QStringLiteral("users")).update(userChanges).eq(QStringLiteral("id"), userId.toString());
        co_await userUpdate.execute();
    }

    QJsonObject enrollmentChanges;
    if (fields.contains(Field::status))
        enrollmentChanges.insert(QStringLiteral("status"), _enrollmentStatusOf(student.status));
    if (fields.contains(Field::stage))
        enrollmentChanges.insert(QStringLiteral("grade_level"), student.stage);
    if (!enrollmentChanges.isEmpty()) {
        enrollmentChanges.insert(QStringLiteral("updated_at"), now);
        // Status and stage belong to the enrolment, so the centre is part of the filter: without
        // it the student's enrolments at other centres would change too.
        const PostgrestBuilder enrollmentUpdate = from(QStringLiteral("student_enrollments"))
                                                      .update(enrollmentChanges)
                                                      .eq(QStringLiteral("student_id"), student.id)
                                                      .eq(QStringLiteral("center_id"), centerId);
        co_await enrollmentUpdate.execute();
    }

    // Courses are added here, not removed. With A and B current and B, C, C wanted, one row for C
    // is inserted and A stays.
    if (fields.contains(Field::subjectIds)) {
        const QStringList current = co_await getStudentSubjectIds(student.id);
        QList<QJsonObject> rows;
        QStringList added;
        // as_const keeps the loop from detaching the shared list, as `student` is a non-const
        // copy.
        for (const QString &courseId : std::as_const(student.subjectIds)) {
            if (current.contains(courseId) || added.contains(courseId))
                continue;
            added.append(courseId);
            rows.append(QJsonObject { { QStringLiteral("student_id"), student.id },
                { QStringLiteral("course_id"), courseId }, { QStringLiteral("center_id"), centerId },
                { QStringLiteral("status"), QStringLiteral("active") } });
        }
        if (!rows.isEmpty()) {
            co_await _insertStudentCoursesSafe(rows);
            // Follows the insert and gets the added courses alone, so no payment is asked for here
            // for courses the student already had.
            co_await _createPaymentsForNewCourses(added);
        }
    }
}
