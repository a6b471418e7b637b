/*
 * Reads the current centre's students from the backend and builds Student values through shared
 * mappers. A roster is asked of a server function first; if that throws, it is joined here from
 * three tables and the query's filters and paging are applied afterwards. A single student is
 * found through the enrolment, which leads to the account and student rows, and a scanned code
 * ends in that same read. The roster and single reads pass a failure on with a prefixed message,
 * whereas the lookups by code and of courses and invitation codes answer empty when a request
 * fails.
 */
#include "features/students/data/students_remote_source.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/record_not_found_exception.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/transient_failure.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "features/students/data/students_answer_mapper.h"
#include "features/students/data/students_roster_filter.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "shared/data/group_enroller.h"
#include "shared/data/mappers.h"

using namespace BackendRequests;

namespace {

// A whole roster comes in pages of this size until one comes back short; it stays under the
// gateway's usual row cap (1,000), which would otherwise end the read early.
constexpr int wholeRosterPageSize = 500;
// Pages count from 1. These two stand in for whichever of page and limit a paged query leaves out.
constexpr int defaultPage = 1;
constexpr int defaultPageSize = 20;

// `first` or `second` equal to `value`, as one disjunctive filter with the value quoted. (Braced
// lists stay out of statements that co_await: GCC 12 cannot keep their arrays across a suspension.)
QList<PostgrestCondition> eitherEquals(const QString &first, const QString &second, const QString &value)
{
    return { PostgrestCondition::eq(first, value), PostgrestCondition::eq(second, value) };
}

// Lets the join below look rows up by id instead of searching the list for each enrolment. A later
// row with the same id replaces the earlier one, and looking up an unknown id gives an empty
// object, which the join relies on.
QHash<QString, QJsonObject> indexById(const QJsonArray &rows)
{
    QHash<QString, QJsonObject> index;
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        index.insert(object.value(QStringLiteral("id")).toString(), object);
    }
    return index;
}

} // namespace

StudentsRemoteSource::StudentsRemoteSource(std::shared_ptr<GroupEnroller> enroller)
    : m_enroller(std::move(enroller))
{
}

std::shared_ptr<GroupEnroller> StudentsRemoteSource::enroller() const
{
    // Looked up on each call when none was given to the constructor, so the locator has to hold an
    // enroller by the time one is asked for, not when this source is built.
    return m_enroller ? m_enroller : ServiceLocator::instance().get<GroupEnroller>();
}

// Case does not matter: "SUSPENDED" gives "suspended". "rejected" becomes "inactive", and
// everything else, including null, a missing value or a text unknown here, becomes "active".
QString StudentsRemoteSource::_mapEnrollmentStatus(const QJsonValue &status)
{
    const QString text = status.isString() ? status.toString().toLower() : QString();
    if (text == QLatin1String("suspended"))
        return QStringLiteral("suspended");
    if (text == QLatin1String("rejected"))
        return QStringLiteral("inactive");
    return QStringLiteral("active");
}

// Two levels of catching: the inner one turns a failure of the server function into the table
// read, the outer one sees what fails after that. With no centre chosen the answer is an empty
// roster, not an error.
QCoro::Task<QList<Student>> StudentsRemoteSource::getStudents(StudentsQuery query)
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return QList<Student> {};
        try {
            // Awaited inside the inner try, so a failure on a later page lands there too. If page
            // 3 of a whole roster throws, the 1,000 rows already read are dropped and the table
            // read starts from nothing.
            co_return co_await _readRosterPages(*centerId, query);
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [StudentsRemote] RPC Failed - Fallback to Legacy Query: ")
                + currentError());
        }
        // The three-table read knows no paging or filters: they are applied here, so that a caller
        // paging through the roster reaches its end.
        const QList<Student> all = co_await _getStudentsLegacy(*centerId);
        // Filtering comes before slicing: the other way round, a page would be cut from the
        // unfiltered roster and could come out short or empty while matches wait further on.
        const QList<Student> kept = StudentsRosterFilter::filtered(all, query);
        if (!query.isPaged())
            co_return kept;
        co_return StudentsRosterFilter::slice(
            kept, query.page.value_or(defaultPage), query.limit.value_or(defaultPageSize));
    } catch (...) {
        // Held once, so that the printed line and the rethrown error speak of the same failure.
        // When both reads fail, the caller gets the error of the table read, and that of the
        // server function is just printed.
        const std::exception_ptr failure = std::current_exception();
        Console::print(QStringLiteral("❌ [StudentsRemote] Fatal Error: ") + errorText(failure));
        // Has to leave by throwing, as no co_return follows it.
        rethrowWithPrefix(QStringLiteral("فشل في جلب الطلاب: "), failure);
    }
}

// A paged query sends one request and returns that page. A whole roster of 1,200 takes pages of
// 500, 500 and 200 and ends on the short one; one of exactly 1,000 needs a third, empty page to
// find its end.
QCoro::Task<QList<Student>> StudentsRemoteSource::_readRosterPages(QString centerId, StudentsQuery query)
{
    const bool whole = !query.isPaged();
    int page = whole ? 1 : query.page.value_or(defaultPage);
    const int limit = whole ? wholeRosterPageSize : query.limit.value_or(defaultPageSize);
    QList<Student> students;
    QSet<QString> seen;
    while (true) {
        // Built as a statement of its own, since a braced list must not stand in one that awaits
        // (see eitherEquals).
        const QJsonObject params {
            { QStringLiteral("p_center_id"), centerId },
            { QStringLiteral("p_page"), page },
            { QStringLiteral("p_limit"), limit },
            { QStringLiteral("p_search_query"), query.searchQuery.value_or(QString()) },
            { QStringLiteral("p_status"), JsonWrite::orNull(query.status) },
            { QStringLiteral("p_grade_level"), JsonWrite::orNull(query.gradeLevel) },
        };
        const QJsonValue result = co_await SupabaseClientManager::client()
                                      .rpc(QStringLiteral("get_students_roster"), params)
                                      .execute();
        // An answer that is not an array reads as an empty page, which ends the loop.
        const QJsonArray rows = result.toArray();
        // Counts the students this page brought anew, while fullness is judged on rows.size(). A
        // page of 500 rows with 3 repeats adds 497 and still leads on to the next page; judged on
        // the count of new ones it would wrongly look short.
        int added = 0;
        for (const QJsonValue &row : rows) {
            Student student = StudentMapper::fromSupabase(row.toObject());
            // When the roster changes between two requests, rows can move across a page border and
            // come a second time. A single requested page is passed on as it came.
            if (whole && seen.contains(student.id))
                continue;
            seen.insert(student.id);
            students.append(std::move(student));
            ++added;
        }
        // A backend that ignores the page number would send the same page for ever.
        if (!whole || rows.size() < limit || added == 0)
            break;
        ++page;
    }
    co_return students;
}

// Joins by hand what the server function would give: the enrolments decide who is in the list, and
// the account and student rows are looked up for them. Each enrolment yields one student, even
// when one or both of the other rows are not found.
QCoro::Task<QList<Student>> StudentsRemoteSource::_getStudentsLegacy(QString centerId)
{
    const QJsonArray enrollments = co_await from(QStringLiteral("student_enrollments"))
                                       .select()
                                       .eq(QStringLiteral("center_id"), centerId)
                                       .rows();
    if (enrollments.isEmpty())
        co_return QList<Student> {};

    const QStringList userIds = distinctTexts(enrollments, QStringLiteral("student_user_id"));
    const QStringList studentIds = distinctTexts(enrollments, QStringLiteral("student_id"));
    // Both reads are sent before either answer is awaited.
    std::optional<QCoro::Task<QJsonArray>> usersRead;
    std::optional<QCoro::Task<QJsonArray>> studentsRead;
    // Either id list may be empty, for example when no enrolment names an account. The optional
    // then stays unset, which stands for a request that was not sent.
    if (!userIds.isEmpty())
        usersRead.emplace(rowsWhereIn(from(QStringLiteral("users")).select(), QStringLiteral("id"), userIds));
    if (!studentIds.isEmpty())
        studentsRead.emplace(
            rowsWhereIn(from(QStringLiteral("students")).select(), QStringLiteral("id"), studentIds));
    // (No co_await inside a conditional expression: GCC 12 miscompiles it.)
    QHash<QString, QJsonObject> users;
    QHash<QString, QJsonObject> studentRows;
    if (usersRead) {
        // A failed first read still waits for the second: left running, its reply could outlive
        // the client it holds, and its frame would never end.
        std::exception_ptr usersFailure;
        try {
            const QJsonArray rows = co_await std::move(*usersRead);
            users = indexById(rows);
        } catch (...) {
            // Just stored here, because C++ allows no co_await inside a handler and the second
            // read has yet to be awaited before the failure is passed on.
            usersFailure = std::current_exception();
        }
        if (usersFailure) {
            if (studentsRead) {
                try {
                    co_await std::move(*studentsRead);
                } catch (...) {
                    // The first failure is the one passed on.
                }
            }
            std::rethrow_exception(usersFailure);
        }
    }
    if (studentsRead) {
        const QJsonArray rows = co_await std::move(*studentsRead);
        studentRows = indexById(rows);
    }

    QList<Student> students;
    students.reserve(enrollments.size());
    for (const QJsonValue &value : enrollments) {
        const QJsonObject enrollment = value.toObject();
        const QJsonObject user = users.value(enrollment.value(QStringLiteral("student_user_id")).toString());
        const QJsonObject studentRow
            = studentRows.value(enrollment.value(QStringLiteral("student_id")).toString());
        // Three layers, where a later one replaces the same column of an earlier one: the student
        // row, then the account, then the enrolment. A null replaces a value as well, so the
        // columns that need a fallback are set once more below.
        QJsonObject merged = studentRow;
        for (auto it = user.begin(); it != user.end(); ++it)
            merged.insert(it.key(), it.value());
        for (auto it = enrollment.begin(); it != enrollment.end(); ++it)
            merged.insert(it.key(), it.value());
        // A layer may bring an id column of its own, and the last one would win. The student is
        // known by student_id, so that is put in after the merge.
        merged.insert(QStringLiteral("id"), enrollment.value(QStringLiteral("student_id")));
        // The account's name goes before the student row's, and "Unknown" stands in when neither
        // has one. Phone and picture follow the same order.
        merged.insert(QStringLiteral("full_name"),
            firstPresent({ user.value(QStringLiteral("full_name")),
                studentRow.value(QStringLiteral("full_name")), QStringLiteral("Unknown") }));
        merged.insert(QStringLiteral("phone"),
            firstPresent({ user.value(QStringLiteral("phone")), studentRow.value(QStringLiteral("phone")),
                QString() }));
        merged.insert(QStringLiteral("avatar_url"),
            firstPresent({ user.value(QStringLiteral("avatar_url")),
                studentRow.value(QStringLiteral("avatar_url")) }));
        // Replaces the raw enrolment status the merge brought in: "rejected", say, becomes
        // "inactive" before the mapper sees it.
        merged.insert(
            QStringLiteral("status"), _mapEnrollmentStatus(enrollment.value(QStringLiteral("status"))));
        students.append(StudentMapper::fromSupabase(merged));
    }
    co_return students;
}

// The id may be the student's or that of their account, as the filter tries both columns. Unlike
// getStudents, this asks for a centre with require(), and does so inside the try, so a failure
// there gets the prefix too.
QCoro::Task<Student> StudentsRemoteSource::getStudent(QString id)
{
    try {
        const QString centerId = CenterScope::require();
        const PostgrestBuilder byId
            = from(QStringLiteral("student_enrollments"))
                  .select(
                      QStringLiteral("student_user_id,student_id,center_id,status,enrolled_at,grade_level"))
                  .eq(QStringLiteral("center_id"), centerId)
                  .orFilter(
                      eitherEquals(QStringLiteral("student_id"), QStringLiteral("student_user_id"), id));
        const std::optional<QJsonObject> enrollment = co_await byId.maybeSingle();
        // Thrown inside the try, so it goes through the same prefixing as a failed request.
        if (!enrollment)
            throw RecordNotFoundException(QStringLiteral("الطالب غير موجود"));

        const QJsonValue userId = enrollment->value(QStringLiteral("student_user_id"));
        const QJsonValue studentId = enrollment->value(QStringLiteral("student_id"));
        // Both stay empty when the enrolment names no such id or the row is not found. The lookups
        // below then give undefined values, and the fallbacks step in.
        QJsonObject user;
        QJsonObject studentRow;
        if (userId.isString()) {
            const std::optional<QJsonObject> row = co_await from(QStringLiteral("users"))
                                                       .select()
                                                       .eq(QStringLiteral("id"), userId.toString())
                                                       .maybeSingle();
            user = row.value_or(QJsonObject());
        }
        if (studentId.isString()) {
            const std::optional<QJsonObject> row = co_await from(QStringLiteral("students"))
                                                       .select()
                                                       .eq(QStringLiteral("id"), studentId.toString())
                                                       .maybeSingle();
            studentRow = row.value_or(QJsonObject());
        }

        // The account row goes before the student row, the same precedence as in the table read of
        // the roster.
        const auto either = [&](const char *key) {
            return firstPresent({ user.value(QLatin1String(key)), studentRow.value(QLatin1String(key)) });
        };
        // Columns are named one by one here instead of merged in layers, so a column the mapper
        // should newly see has to be added by hand, and to the enrolment's select above if it
        // comes from there. In a QJsonObject an undefined value leaves its key out, so user_id is
        // turned into null to stay present. The id falls back to the account's when the enrolment
        // has no student_id.
        QJsonObject map {
            { QStringLiteral("id"), firstPresent({ studentId, userId }) },
            { QStringLiteral("user_id"), userId.isUndefined() ? QJsonValue(QJsonValue::Null) : userId },
            { QStringLiteral("full_name"), firstPresent({ either("full_name"), QStringLiteral("Unknown") }) },
            { QStringLiteral("email"), either("email") },
            { QStringLiteral("phone"), either("phone") },
            { QStringLiteral("avatar_url"), either("avatar_url") },
            { QStringLiteral("birth_date"), studentRow.value(QStringLiteral("birth_date")) },
            { QStringLiteral("address"),
                firstPresent({ studentRow.value(QStringLiteral("address")), QString() }) },
            { QStringLiteral("grade_level"),
                firstPresent({ enrollment->value(QStringLiteral("grade_level")), QString() }) },
            { QStringLiteral("status"), _mapEnrollmentStatus(enrollment->value(QStringLiteral("status"))) },
            { QStringLiteral("created_at"),
                firstPresent({ either("created_at"),
                    WireFormats::isoDateTime(Clock::instance().now().toLocalTime()) }) },
            { QStringLiteral("enrolled_at"), enrollment->value(QStringLiteral("enrolled_at")) },
            { QStringLiteral("discount_type"), studentRow.value(QStringLiteral("discount_type")) },
            { QStringLiteral("discount_value"), studentRow.value(QStringLiteral("discount_value")) },
            { QStringLiteral("discount_reason"), studentRow.value(QStringLiteral("discount_reason")) },
        };
        co_return StudentMapper::fromSupabase(map);
    } catch (...) {
        rethrowWithPrefix(QStringLiteral("فشل في جلب الطالب: "), std::current_exception());
    }
}

// Tries the code as student id or student code first, then as account id through the enrolment; a
// hit is read in full by getStudent. What getStudent throws is caught here too, so a code whose
// student has no enrolment at this centre gives nullopt.
QCoro::Task<std::optional<Student>> StudentsRemoteSource::getStudentByBarcode(QString code)
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return std::nullopt;
        // The filters below compare for equality, so a blank or line end around the scanned text
        // would keep it from matching.
        const QString scanned = code.trimmed();
        // The scanned text only ever travels as a quoted filter value.
        const PostgrestBuilder byCode
            = from(QStringLiteral("students"))
                  .select(QStringLiteral("id"))
                  .eq(QStringLiteral("center_id"), *centerId)
                  .orFilter(eitherEquals(QStringLiteral("id"), QStringLiteral("student_code"), scanned));
        const std::optional<QJsonObject> student = co_await byCode.maybeSingle();
        if (student)
            co_return co_await getStudent(student->value(QStringLiteral("id")).toString());

        const std::optional<QJsonObject> enrollment
            = co_await from(QStringLiteral("student_enrollments"))
                  .select(QStringLiteral("student_id,student_user_id"))
                  .eq(QStringLiteral("center_id"), *centerId)
                  .eq(QStringLiteral("student_user_id"), scanned)
                  .maybeSingle();
        if (!enrollment)
            co_return std::nullopt;
        // The student id is preferred and the account id stands in when there is none; getStudent
        // takes either.
        const QJsonValue id = firstPresent({ enrollment->value(QStringLiteral("student_id")),
            enrollment->value(QStringLiteral("student_user_id")) });
        co_return co_await getStudent(id.toString());
    } catch (...) {
        // A failed request and an unknown code both answer nullopt, and this line is what tells
        // them apart.
        Console::print(QStringLiteral("Error in getStudentByBarcode: ") + currentError());
        co_return std::nullopt;
    }
}

QCoro::Task<QStringList> StudentsRemoteSource::getStudentSubjectIds(QString studentId)
{
    // Stands outside the try: without a centre this throws to the caller, whereas a failed request
    // is printed and gives an empty list.
    const QString centerId = CenterScope::require();
    try {
        const QJsonArray rows = co_await from(QStringLiteral("student_courses"))
                                    .select(QStringLiteral("course_id"))
                                    .eq(QStringLiteral("student_id"), studentId)
                                    .eq(QStringLiteral("center_id"), centerId)
                                    .eq(QStringLiteral("status"), QStringLiteral("active"))
                                    .rows();
        QStringList ids;
        for (const QJsonValue &row : rows)
            ids.append(JsonRead::textOf(row.toObject().value(QStringLiteral("course_id"))));
        co_return ids;
    } catch (...) {
        Console::print(QStringLiteral("❌ [getStudentSubjectIds] Error: ") + currentError());
        co_return QStringList {};
    }
}

// Courses are limited to the student's active ones at the current centre. No centre, no courses
// and a failed request all give an empty list.
QCoro::Task<StudentCourses> StudentsRemoteSource::getStudentSubjectsWithTeachers(QString studentId)
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return StudentCourses {};
        Console::print(
            QStringLiteral("📚 [getStudentSubjectsWithTeachers] Fetching for student: ") + studentId);
        // The nested courses(...) part has PostgREST put the linked course's id, name and fee into
        // each row, which saves a second request.
        const QJsonArray rows = co_await from(QStringLiteral("student_courses"))
                                    .select(QStringLiteral("*,courses(id,name,fee)"))
                                    .eq(QStringLiteral("student_id"), studentId)
                                    .eq(QStringLiteral("center_id"), *centerId)
                                    .eq(QStringLiteral("status"), QStringLiteral("active"))
                                    .rows();
        Console::print(QStringLiteral("📚 [getStudentSubjectsWithTeachers] Raw response: ")
            + QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
        Console::print(
            QStringLiteral("📚 [getStudentSubjectsWithTeachers] Count: ") + QString::number(rows.size()));
        StudentCourses courses;
        courses.reserve(rows.size());
        for (const QJsonValue &row : rows)
            courses.append(StudentsAnswerMapper::studentCourse(row.toObject()));
        co_return courses;
    } catch (...) {
        Console::print(QStringLiteral("❌ [getStudentSubjectsWithTeachers] Error: ") + currentError());
        co_return StudentCourses {};
    }
}

QCoro::Task<InvitationCodes> StudentsRemoteSource::getInvitationCodes(QString studentId)
{
    // Declared before the try, as each way out returns it: without a centre, without an enrolment
    // or after a failed request the caller gets the default codes. A failure here is neither
    // printed nor passed on.
    InvitationCodes codes;
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return codes;
        const std::optional<QJsonObject> enrollment
            = co_await from(QStringLiteral("student_enrollments"))
                  .select(QStringLiteral("invitation_code,parent_invitation_code"))
                  .eq(QStringLiteral("student_id"), studentId)
                  .eq(QStringLiteral("center_id"), *centerId)
                  .maybeSingle();
        if (enrollment)
            codes = StudentsAnswerMapper::invitationCodes(*enrollment);
    } catch (...) {
    }
    co_return codes;
}
