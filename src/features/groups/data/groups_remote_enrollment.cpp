/*
 * Reads and changes the memberships of students in groups on the backend, within the current
 * centre. Enrolling runs in two halves: _checkEnrollment only reads and refuses,
 * _completeEnrollment inserts the membership and then brings the course, the invoice and the
 * notices in line. A transfer puts the closing of the old membership between the same two halves,
 * and a bulk enrolment repeats the single one. Once the membership is inserted, the work that
 * follows it is logged on failure and does not undo it. Failures of enrolling and transferring
 * leave through throwEnrollmentFailure.
 */
#include "features/groups/data/groups_remote_source.h"

#include <QDate>
#include <QJsonArray>

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/services/notification_helper.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "features/groups/data/group_payment_status_mapper.h"
#include "platform/clock.h"
#include "platform/console.h"

using namespace BackendRequests;

namespace {

const QString memberships = QStringLiteral("student_group_enrollments");
const QString alreadyEnrolled = QStringLiteral("الطالب مسجل بالفعل في هذه المجموعة.");
const QString rule = QString(63, QChar(0x2550));
// The size asked for, not one that can be relied on: the paged read below moves on by the number
// of rows it received.
constexpr int enrollmentsPageSize = 1000;

// A rule of enrolment that the group or the student does not meet; its text is for the user as it is.
class EnrollmentRefusal final : public std::runtime_error
{
public:
    // toStdString encodes as UTF-8, so what() carries the Arabic text whole and must be decoded as
    // UTF-8.
    explicit EnrollmentRefusal(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

QString today()
{
    return WireFormats::calendarDate(Clock::instance().now());
}

// What reaches the caller of a failed enrolment: a refusal or a missing centre as it is, a uniqueness
// violation as an existing membership, anything else after "فشل في تسجيل الطالب: " and of the same kind.
[[noreturn]] void throwEnrollmentFailure(std::exception_ptr failure)
{
    // An exception_ptr cannot be asked for its type, so it is thrown again here and sorted by the
    // handlers. The last handler is empty on purpose: anything that is not one of the two kinds
    // above falls through to the checks on its text.
    try {
        std::rethrow_exception(failure);
    } catch (const EnrollmentRefusal &) {
        throw;
    } catch (const NoCenterException &) {
        throw;
    } catch (...) {
    }
    // The check for an existing membership and the insert are separate requests, so another
    // enrolment can arrive between them. If the backend then rejects the insert as a duplicate,
    // the user gets the same words as from the check. The test stands before the prefix is added,
    // so this message goes out without it.
    if (errorText(failure).contains(QStringLiteral("unique constraint")))
        throw EnrollmentRefusal(alreadyEnrolled);
    rethrowWithPrefix(QStringLiteral("فشل في تسجيل الطالب: "), failure);
}

// Adds the current month and year to the parameters of a call. Both come from one reading of the
// clock, so they belong together even at the turn of a year; month() counts from 1, so December
// goes out as 12.
QJsonObject monthParams(QJsonObject params)
{
    const QDate date = Clock::instance().now().date();
    params.insert(QStringLiteral("p_month"), date.month());
    params.insert(QStringLiteral("p_year"), date.year());
    return params;
}

} // namespace

// Lists the active members of a group, the latest enrolment first, each with the student's name.
// Failures are logged and thrown on, including a missing centre, because an empty list would mean
// a group without members.
QCoro::Task<QList<StudentGroupEnrollment>> GroupsRemoteSource::getGroupEnrollments(QString groupId)
{
    try {
        const QString centerId = CenterScope::require();
        const QJsonArray rows = co_await from(memberships)
                                    .select(QStringLiteral("*, students(full_name)"))
                                    .eq(QStringLiteral("group_id"), groupId)
                                    .eq(QStringLiteral("status"), QStringLiteral("active"))
                                    .eq(QStringLiteral("center_id"), centerId)
                                    .order(QStringLiteral("enrollment_date"), Qt::DescendingOrder)
                                    .rows();
        QList<StudentGroupEnrollment> enrollments;
        for (const QJsonValue &value : rows) {
            // A copy that can be changed, since a field is added to it before it is converted.
            QJsonObject row = value.toObject();
            // The name arrives nested as students.full_name, while the model is read from a flat
            // row, so it is lifted into student_name. When the path is absent an explicit null is
            // put there, and the key is present either way.
            const JsonRead::Field name
                = JsonRead::firstPath(row, { { QStringLiteral("students"), QStringLiteral("full_name") } });
            row.insert(
                QStringLiteral("student_name"), name.isPresent() ? name.value : QJsonValue(QJsonValue::Null));
            // A row that cannot be read fails the read: a list missing members must not pass for the class.
            enrollments.append(StudentGroupEnrollment::fromJson(row));
        }
        co_return enrollments;
    } catch (...) {
        Console::print(QStringLiteral("❌ [getGroupEnrollments] Remote fetch failed for group ") + groupId
            + QStringLiteral(": ") + currentError());
        throw;
    }
}

// Gives the status of every row that links the student to the group, not only the active one. A
// student who left and came back may give "withdrawn" and "active". No order is asked for, so a
// caller should look for a value and not rely on its position; a status that is not text comes out
// as an empty string.
QCoro::Task<QStringList> GroupsRemoteSource::membershipStatuses(QString groupId, QString studentId)
{
    const QString centerId = CenterScope::require();
    const QJsonArray rows = co_await from(memberships)
                                .select(QStringLiteral("id,status"))
                                .eq(QStringLiteral("student_id"), studentId)
                                .eq(QStringLiteral("group_id"), groupId)
                                .eq(QStringLiteral("center_id"), centerId)
                                .rows();
    QStringList statuses;
    for (const QJsonValue &row : rows)
        statuses.append(row.toObject().value(QStringLiteral("status")).toString());
    co_return statuses;
}

// One row is enough to answer, hence the limit. An id that reads as empty is reported as no
// membership, so a caller that gets a value can use it in a filter.
QCoro::Task<std::optional<QString>> GroupsRemoteSource::activeMembershipId(QString groupId, QString studentId)
{
    const QString centerId = CenterScope::require();
    const QJsonArray rows = co_await from(memberships)
                                .select(QStringLiteral("id"))
                                .eq(QStringLiteral("student_id"), studentId)
                                .eq(QStringLiteral("group_id"), groupId)
                                .eq(QStringLiteral("center_id"), centerId)
                                .eq(QStringLiteral("status"), QStringLiteral("active"))
                                .limit(1)
                                .rows();
    if (rows.isEmpty())
        co_return std::nullopt;
    const QString id = JsonRead::textOf(rows.first().toObject().value(QStringLiteral("id")));
    co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Reads all active memberships of the centre in pages. The result is handed over only when the
// last page has been read: a request that fails on the way throws, and the pages before it are not
// returned as if they were the whole.
QCoro::Task<QList<StudentGroupEnrollment>> GroupsRemoteSource::getActiveEnrollments()
{
    const QString centerId = CenterScope::require();
    QList<StudentGroupEnrollment> enrollments;
    // Until a page comes back empty, so that a server that caps its answers below the asked size
    // cannot end the read early.
    for (int offset = 0;;) {
        // The range includes both ends, hence the minus one: the first page asks for 0 to 999, and
        // after 1000 rows the next asks for 1000 to 1999. The order by id gives the pages a fixed
        // sequence; without an order the backend could return rows in a different one for each
        // request and repeat or miss some.
        const QJsonArray rows
            = co_await from(memberships)
                  .select(QStringLiteral("id, student_id, group_id, center_id, enrollment_date, "
                                         "status, created_at, updated_at"))
                  .eq(QStringLiteral("center_id"), centerId)
                  .eq(QStringLiteral("status"), QStringLiteral("active"))
                  .order(QStringLiteral("id"))
                  .range(offset, offset + enrollmentsPageSize - 1)
                  .rows();
        if (rows.isEmpty())
            break;
        for (const QJsonValue &row : rows)
            enrollments.append(StudentGroupEnrollment::fromJson(row.toObject()));
        // Moves on by what came, not by what was asked. If the server caps an answer at 500 rows,
        // the next page starts at 500; a step of 1000 would leave out rows 500 to 999.
        offset += int(rows.size());
    }
    co_return enrollments;
}

// Asks the backend for the payment state of the group's students in the current month. It does not
// fail: a missing centre, a failed call and a group without rows all give an empty list, so the
// caller cannot tell them apart and only the log shows an error.
QCoro::Task<QList<GroupPaymentStatus>> GroupsRemoteSource::getGroupPaymentStatus(QString groupId)
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return QList<GroupPaymentStatus> {};
        const QJsonObject params = monthParams(QJsonObject {
            { QStringLiteral("p_group_id"), groupId }, { QStringLiteral("p_center_id"), *centerId } });
        const QJsonValue result = co_await rpc(QStringLiteral("get_group_payment_status"), params).execute();
        // An answer that is not an array becomes an empty one here, which ends as an empty list
        // and not as an error.
        const QJsonArray answer = result.toArray();
        QList<GroupPaymentStatus> rows;
        rows.reserve(answer.size());
        for (const QJsonValue &row : answer)
            rows.append(GroupPaymentStatusMapper::row(row.toObject()));
        co_return rows;
    } catch (...) {
        Console::print(QStringLiteral("❌ [GroupsRemote] getGroupPaymentStatus error: ") + currentError());
        co_return QList<GroupPaymentStatus> {};
    }
}

// Hands out the very text used in the refusal, so that a caller can recognise an existing
// membership by comparing with it instead of keeping a second copy of the words.
QString GroupsRemoteSource::alreadyEnrolledText()
{
    return alreadyEnrolled;
}

// Enrols one student and returns the id of the new membership. What it throws has passed through
// throwEnrollmentFailure, so a refusal can be shown as it is and other errors carry the prefix.
QCoro::Task<QString> GroupsRemoteSource::enrollStudentInGroup(
    QString groupId, QString studentId, std::optional<QString> notes)
{
    std::exception_ptr failure;
    try {
        const QString centerId = CenterScope::require();
        for (const QString &line : { QString(), rule, QStringLiteral("📝 [Enrollment] تسجيل طالب في مجموعة"),
                 rule, QStringLiteral("   🆔 Student ID: ") + studentId,
                 QStringLiteral("   📦 Group ID: ") + groupId })
            Console::print(line);
        const EnrollmentTarget target = co_await _checkEnrollment(centerId, groupId, studentId);
        // The co_await stands inside the try, so a failure of the second half is caught here;
        // returning the task unawaited would let it pass by the handler.
        co_return co_await _completeEnrollment(target, studentId, notes);
    } catch (...) {
        // The exception is kept beyond the handler, and logging and translation work on the stored
        // one after the block.
        failure = std::current_exception();
    }
    Console::print(QStringLiteral("❌ [enrollStudentInGroup] Error: ") + errorText(failure));
    throwEnrollmentFailure(failure);
}

// Reads the group and refuses an enrolment that its state does not allow; it writes nothing. A
// transfer relies on this, since it runs the check before it touches the old membership. The
// returned target carries what the second half needs, so the group is not read again.
QCoro::Task<GroupsRemoteSource::EnrollmentTarget> GroupsRemoteSource::_checkEnrollment(
    QString centerId, QString groupId, QString studentId)
{
    using namespace JsonRead;
    // A group that is deleted, belongs to another centre or does not exist gives no row, and all
    // three end in the same refusal.
    const std::optional<QJsonObject> group
        = co_await from(QStringLiteral("groups"))
              .select(QStringLiteral("id, group_name, status, max_students, course_id, monthly_fee"))
              .eq(QStringLiteral("id"), groupId)
              .eq(QStringLiteral("center_id"), centerId)
              .isNull(QStringLiteral("deleted_at"))
              .maybeSingle();
    if (!group)
        throw EnrollmentRefusal(QStringLiteral("المجموعة غير موجودة على السيرفر بعد (يرجى المزامنة أولاً)."));

    EnrollmentTarget target;
    target.centerId = centerId;
    target.groupId = groupId;
    target.groupName = optionalText(field(*group, QStringLiteral("group_name")));
    // An empty text stands for a group without a course; the later steps test for that before they
    // touch student_courses or courses.
    target.courseId = text(field(*group, QStringLiteral("course_id")));
    target.monthlyFee = number(field(*group, QStringLiteral("monthly_fee")));
    // Read a second time as a raw field only for the log line, which prints the value as it was
    // sent, or 0 when there is none.
    const Field fee = field(*group, QStringLiteral("monthly_fee"));
    const QString status = text(field(*group, QStringLiteral("status")));
    Console::print(QStringLiteral("   📦 اسم المجموعة: ") + target.groupName.value_or(QStringLiteral("null")));
    Console::print(QStringLiteral("   💰 الرسوم الشهرية: ")
        + (fee.isPresent() ? textOf(fee.value) : QStringLiteral("0")) + QStringLiteral(" جنيه"));
    Console::print(QStringLiteral("   📌 الحالة: ") + status);
    if (status == QLatin1String("suspended") || status == QLatin1String("archived")) {
        throw EnrollmentRefusal(QStringLiteral("لا يمكن التسجيل في مجموعة معطلة أو مؤرشفة (")
            + target.groupName.value_or(QString()) + QLatin1Char(')'));
    }

    // A member already is told so first, whatever the group's room: a send again of an enrolment
    // whose reply was lost finds the student enrolled, even in a group that it filled.
    const QJsonArray existing = co_await from(memberships)
                                    .select(QStringLiteral("id"))
                                    .eq(QStringLiteral("student_id"), studentId)
                                    .eq(QStringLiteral("group_id"), groupId)
                                    .eq(QStringLiteral("status"), QStringLiteral("active"))
                                    .limit(1)
                                    .rows();
    if (!existing.isEmpty())
        throw EnrollmentRefusal(alreadyEnrolled);

    // Counts the members on the backend without fetching their rows. Only active memberships take
    // a place, so students who have withdrawn or moved do not fill the group.
    const qint64 members = co_await from(memberships)
                               .eq(QStringLiteral("group_id"), groupId)
                               .eq(QStringLiteral("status"), QStringLiteral("active"))
                               .eq(QStringLiteral("center_id"), centerId)
                               .count();
    const qint64 capacity = wholeNumber(field(*group, QStringLiteral("max_students")));
    Console::print(QStringLiteral("   👥 السعة: %1 / %2").arg(members).arg(capacity));
    // A capacity of 0 or less means no limit. With a capacity of 30, a group of 29 takes one more
    // and a group of 30 is refused; with 0 the group takes any number.
    if (capacity > 0 && members >= capacity) {
        throw EnrollmentRefusal(QStringLiteral("عذراً، المجموعة ممتلئة (%1/%2). يرجى اختيار مجموعة أخرى.")
                                    .arg(members)
                                    .arg(capacity));
    }
    co_return target;
}

// Writes the membership and then what depends on it, and returns the new id. Only the insert may
// fail the whole: each later step has its own handler, because an exception leaving this method
// would report an enrolment that stands as failed, and in a transfer it could also bring the old
// membership back.
QCoro::Task<QString> GroupsRemoteSource::_completeEnrollment(
    EnrollmentTarget target, QString studentId, std::optional<QString> notes)
{
    const JsonFields row {
        { "student_id", studentId },
        { "group_id", target.groupId },
        { "center_id", target.centerId },
        { "enrollment_date", today() },
        { "status", QStringLiteral("active") },
        { "notes", JsonWrite::orNull(notes) },
    };
    // Asks for the inserted row in the same request, which yields the id to return and the date as
    // the backend stored it.
    const QJsonObject stored = co_await from(memberships).insert(row.toObject()).select().single();
    const QString enrollmentId = JsonRead::textOf(stored.value(QStringLiteral("id")));

    // Sees to it that the student is also active in the group's course. The candidate search reads
    // student_courses for its course filter, so a student left out here would not be found there.
    if (!target.courseId.isEmpty()) {
        try {
            const std::optional<QJsonObject> course = co_await from(QStringLiteral("student_courses"))
                                                          .select(QStringLiteral("id"))
                                                          .eq(QStringLiteral("student_id"), studentId)
                                                          .eq(QStringLiteral("course_id"), target.courseId)
                                                          .eq(QStringLiteral("center_id"), target.centerId)
                                                          .maybeSingle();
            // The student's first time in this course in the centre, so a row is created;
            // otherwise the existing one is made active again.
            if (!course) {
                const JsonFields courseRow {
                    { "student_id", studentId },
                    { "course_id", target.courseId },
                    { "center_id", target.centerId },
                    { "status", QStringLiteral("active") },
                    { "enrollment_date", today() },
                };
                co_await from(QStringLiteral("student_courses")).insert(courseRow.toObject()).execute();
                Console::print(QStringLiteral("   📚 [Enrollment] Created active student_course for course ")
                    + target.courseId);
            } else {
                // Only the status is sent, so the other columns of the existing row, such as its
                // enrolment date, stay as they were.
                const QJsonObject active { { QStringLiteral("status"), QStringLiteral("active") } };
                co_await from(QStringLiteral("student_courses"))
                    .update(active)
                    .eq(QStringLiteral("id"), JsonRead::textOf(course->value(QStringLiteral("id"))))
                    .eq(QStringLiteral("center_id"), target.centerId)
                    .execute();
            }
        } catch (...) {
            Console::print(
                QStringLiteral("   ⚠️ [Enrollment] Failed to update student_courses: ") + currentError());
        }
    }

    // A group without a fee needs no invoice, so a fee of 0 skips the call.
    if (target.monthlyFee > 0) {
        try {
            // The parameters name the student, the centre and the month but not the group, so a
            // student who joins two paid groups in one month causes the same call twice.
            const QJsonObject params
                = monthParams(QJsonObject { { QStringLiteral("p_student_id"), studentId },
                    { QStringLiteral("p_center_id"), target.centerId } });
            co_await rpc(QStringLiteral("get_or_create_student_invoice"), params).execute();
            Console::print(QStringLiteral("   💰 [Enrollment] فاتورة جاهزة (أو تم إنشاؤها) عبر RPC"));
        } catch (...) {
            Console::print(QStringLiteral("   ⚠️ [Enrollment] RPC invoice guard failed (non-fatal): ")
                + currentError());
        }
    }

    for (const QString &line : { QString(), QStringLiteral("✅ [Enrollment] تم التسجيل بنجاح!"),
             QStringLiteral("   🎟️ Enrollment ID: ") + enrollmentId,
             QStringLiteral("   📅 تاريخ التسجيل: ")
                 + JsonRead::textOf(stored.value(QStringLiteral("enrollment_date"))),
             rule, QString() })
        Console::print(line);

    // Notices go out last, when the membership stands and the course and invoice steps have been
    // tried, and a failure here still lets the id be returned.
    try {
        co_await _notifyEnrollment(target, studentId);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [Enrollment] Notification failed (non-fatal): ") + currentError());
    }
    co_return enrollmentId;
}

// Tells the student and then the teacher about a new membership. It lets errors out to its caller,
// which logs them; if the notice to the student throws, the teacher's is therefore not sent.
QCoro::Task<> GroupsRemoteSource::_notifyEnrollment(EnrollmentTarget target, QString studentId)
{
    using namespace JsonRead;
    const std::optional<QJsonObject> student = co_await from(QStringLiteral("students"))
                                                   .select(QStringLiteral("user_id, full_name"))
                                                   .eq(QStringLiteral("id"), studentId)
                                                   .maybeSingle();
    // General words stand in for a missing group or subject name, so that the message still reads
    // as a sentence.
    const QString groupName = target.groupName.value_or(QStringLiteral("مجموعة"));
    QString subjectName = QStringLiteral("مادة");
    if (!target.courseId.isEmpty()) {
        const std::optional<QJsonObject> course = co_await from(QStringLiteral("courses"))
                                                      .select(QStringLiteral("name"))
                                                      .eq(QStringLiteral("id"), target.courseId)
                                                      .eq(QStringLiteral("center_id"), target.centerId)
                                                      .maybeSingle();
        // A course without a name falls back to the word already in subjectName, the same result
        // as when the course is not found.
        if (course)
            subjectName = optionalText(field(*course, QStringLiteral("name"))).value_or(subjectName);
    }
    // When the student is not found an empty object takes the row's place. The lookups below then
    // find no user_id, so no notice goes to the student, and the teacher's notice uses the general
    // word for a student.
    const QJsonObject studentRow = student.value_or(QJsonObject());
    if (const std::optional<QString> userId = optionalText(field(studentRow, QStringLiteral("user_id"))))
        co_await NotificationHelper::notifyStudentAddedToGroup(
            target.centerId, subjectName, groupName, *userId);
    // The teacher is looked up separately and does not depend on the student having an account.
    const std::optional<QString> teacherUserId = co_await _getTeacherUserIdFromGroup(target.groupId);
    if (teacherUserId) {
        const QString studentName
            = optionalText(field(studentRow, QStringLiteral("full_name"))).value_or(QStringLiteral("طالب"));
        co_await NotificationHelper::notifyTeacherNewStudent(
            target.centerId, groupName, studentName, *teacherUserId);
    }
}

// Finds the account of the group's teacher. It answers nothing when there is no centre, no teacher
// or a failed request; the one use above takes that as no one to notify.
QCoro::Task<std::optional<QString>> GroupsRemoteSource::_getTeacherUserIdFromGroup(QString groupId)
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return std::nullopt;
        // The inner join drops a group that has no matching teacher, so that case shows as no row
        // at all.
        const std::optional<QJsonObject> row = co_await from(QStringLiteral("groups"))
                                                   .select(QStringLiteral("teachers!inner(user_id)"))
                                                   .eq(QStringLiteral("id"), groupId)
                                                   .eq(QStringLiteral("center_id"), *centerId)
                                                   .maybeSingle();
        if (!row)
            co_return std::nullopt;
        co_return JsonRead::optionalText(
            JsonRead::firstPath(*row, { { QStringLiteral("teachers"), QStringLiteral("user_id") } }));
    } catch (...) {
        co_return std::nullopt;
    }
}

// Enrols the students one after another and counts the outcomes; one failure does not stop the
// rest. The success and failure counts add up to the total. An id given twice is refused the
// second time as already enrolled and counted as failed.
QCoro::Task<SmartEnrollmentResult> GroupsRemoteSource::bulkEnrollStudents(
    QString groupId, QStringList studentIds)
{
    SmartEnrollmentResult result;
    result.total = int(studentIds.size());
    // Without a centre each enrolment would fail in the same way, so all are counted as failed at
    // once and nothing is sent.
    if (!CenterScope::currentCenterId()) {
        result.failedCount = result.total;
        co_return result;
    }
    for (const QString &studentId : studentIds) {
        try {
            // Awaited one at a time because each enrolment checks the room left after the one
            // before. With 28 of 30 places taken and five new students, the first two get in and
            // the other three are refused.
            co_await enrollStudentInGroup(groupId, studentId);
            ++result.successCount;
        } catch (...) {
            // Only the count is kept. The reason is already in the log, printed by
            // enrollStudentInGroup for this student.
            ++result.failedCount;
        }
    }
    co_return result;
}

// Ends the student's active membership and tells the student. Of its three blocks only the middle
// one can fail the call: the first fetches a name for the message, the last sends it.
QCoro::Task<> GroupsRemoteSource::withdrawStudentFromGroup(QString groupId, QString studentId)
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    QString groupName = QStringLiteral("مجموعة");
    // The name serves only the notice, so an error here is dropped and the general word stays; it
    // must not keep the student from being withdrawn.
    try {
        if (centerId) {
            const std::optional<QJsonObject> group = co_await from(QStringLiteral("groups"))
                                                         .select(QStringLiteral("group_name, center_id"))
                                                         .eq(QStringLiteral("id"), groupId)
                                                         .eq(QStringLiteral("center_id"), *centerId)
                                                         .maybeSingle();
            if (group)
                groupName = JsonRead::optionalText(JsonRead::field(*group, QStringLiteral("group_name")))
                                .value_or(groupName);
        }
    } catch (...) {
    }

    try {
        // Thrown inside the try so that a missing centre is logged like any other failure of the
        // withdrawal.
        if (!centerId)
            throw NoCenterException(QStringLiteral("Center ID not found"));
        // The membership is closed and not deleted, so the row stays as a record with its date and
        // reason.
        const JsonFields withdrawn {
            { "status", QStringLiteral("withdrawn") },
            { "withdrawal_date", today() },
            { "withdrawal_reason", QStringLiteral("سحب يدوي من قبل المسؤول") },
        };
        // The filter on the active status keeps earlier memberships of the same student in this
        // group from having their dates and reasons overwritten.
        co_await from(memberships)
            .update(withdrawn.toObject())
            .eq(QStringLiteral("student_id"), studentId)
            .eq(QStringLiteral("group_id"), groupId)
            .eq(QStringLiteral("status"), QStringLiteral("active"))
            .eq(QStringLiteral("center_id"), *centerId)
            .execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [withdrawStudentFromGroup] Error: ") + currentError());
        throw;
    }

    // Reached only when the update has gone through, so no one is told of a withdrawal that
    // failed.
    try {
        const std::optional<QJsonObject> student = co_await from(QStringLiteral("students"))
                                                       .select(QStringLiteral("user_id"))
                                                       .eq(QStringLiteral("id"), studentId)
                                                       .maybeSingle();
        const std::optional<QString> userId = student
            ? JsonRead::optionalText(JsonRead::field(*student, QStringLiteral("user_id")))
            : std::nullopt;
        // The centre is certain to be present here, since the block above throws without one.
        if (userId)
            co_await NotificationHelper::notifyStudentRemovedFromGroup(*centerId, groupName, *userId);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [Withdraw] Notification failed (non-fatal): ") + currentError());
    }
}

// Moves a student by closing the old membership and opening a new one, and returns the new id. The
// two are separate requests, so when the second fails the first is undone by a further request,
// unless the outcome of the failed one is unknown.
QCoro::Task<QString> GroupsRemoteSource::transferStudentToGroup(
    QString oldGroupId, QString studentId, QString newGroupId)
{
    std::exception_ptr failure;
    // Declared outside the try because the restore after it needs the centre from the target and
    // the ids of the closed rows.
    std::optional<EnrollmentTarget> target;
    QStringList marked;
    try {
        const QString centerId = CenterScope::require();
        // The check comes before any change, so a full, suspended or missing new group leaves the
        // student where they were. It also refuses a move into the group the student is already
        // active in, before that membership is closed.
        target = co_await _checkEnrollment(centerId, newGroupId, studentId);
        const JsonFields transferred {
            { "status", QStringLiteral("transferred") },
            { "withdrawal_date", today() },
            { "withdrawal_reason", QStringLiteral("Transferred to group ") + newGroupId },
        };
        // The update returns the ids of the rows it changed, which is the exact list to put back
        // if the next step fails.
        const QJsonArray rows = co_await from(memberships)
                                    .update(transferred.toObject())
                                    .eq(QStringLiteral("student_id"), studentId)
                                    .eq(QStringLiteral("group_id"), oldGroupId)
                                    .eq(QStringLiteral("status"), QStringLiteral("active"))
                                    .eq(QStringLiteral("center_id"), centerId)
                                    .select(QStringLiteral("id"))
                                    .rows();
        for (const QJsonValue &row : rows)
            marked.append(JsonRead::textOf(row.toObject().value(QStringLiteral("id"))));
        // Awaited inside the try, so that a failed insert reaches the handler and the old
        // membership can be restored.
        co_return co_await _completeEnrollment(
            *target, studentId, QStringLiteral("Transferred from group ") + oldGroupId);
    } catch (...) {
        // C++ does not allow co_await in a catch handler, and the restore has to await a request,
        // so the exception is stored and the work goes on after the block.
        failure = std::current_exception();
    }
    Console::print(QStringLiteral("❌ [transferStudentToGroup] Error: ") + errorText(failure));
    // A new membership whose answer was lost may stand on the backend: the old one stays
    // transferred, and the transfer sent again finds the student moved.
    if (!marked.isEmpty() && !isUnknownOutcome(failure)) {
        try {
            // The date and the reason are cleared along with the status, or the membership would
            // be active and still carry the marks of a withdrawal.
            const QJsonObject active { { QStringLiteral("status"), QStringLiteral("active") },
                { QStringLiteral("withdrawal_date"), QJsonValue::Null },
                { QStringLiteral("withdrawal_reason"), QJsonValue::Null } };
            // Chosen by the recorded ids and not by student and group, so older memberships that
            // ended in an earlier transfer stay closed. The target is set whenever ids were
            // recorded, because the check that fills it runs before the update.
            co_await from(memberships)
                .update(active)
                .inFilter(QStringLiteral("id"), marked)
                .eq(QStringLiteral("center_id"), target->centerId)
                .execute();
        } catch (...) {
            // A failed restore is only logged: the caller should learn why the transfer failed,
            // and a throw from here would replace that reason.
            Console::print(
                QStringLiteral("⚠️ [transferStudentToGroup] Could not restore the old membership: ")
                + currentError());
        }
    }
    // Uses the same translation as a single enrolment, so a refusal by the new group reads the
    // same in a transfer.
    throwEnrollmentFailure(failure);
}
