/*
 * Brings a student's courses in line with a wanted list and looks for a group for each course
 * added. Removed courses are dropped first, along with the memberships in their groups; then each
 * added course gets its row, its payments and a placement, whose outcome goes into the report.
 * Every write is a request of its own, so an error part way leaves the earlier ones done. A failed
 * placement becomes a report entry with its reason, while a failure to save the courses or
 * payments is logged and thrown on.
 */
#include "features/students/data/students_remote_source.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include "core/error/user_facing_error.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/grade_comparison.h"
#include "core/utils/json_read.h"
#include "platform/console.h"
#include "shared/data/group_enroller.h"

using namespace BackendRequests;

namespace {

const QString stageMismatch = QStringLiteral("No suitable group found (Stage mismatch)");
const QString groupFull = QStringLiteral("No suitable group found (Group is Full)");
const QString scheduleConflict = QStringLiteral("No suitable group found (Schedule Conflict)");
const QString placementNotes = QStringLiteral("تم التسكين تلقائياً عبر نظام التوزيع الذكي");

// A day of the week as the backend stores it: a whole number; anything else is no day.
std::optional<qint64> dayOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double day = value.toDouble();
    // The round trip through an integer finds fractions: 3.0 comes back equal and is day 3, while
    // 2.5 becomes 2 and is no day.
    if (day != double(qint64(day)))
        return std::nullopt;
    return qint64(day);
}

// The items not excluded, in their first order and once each: a, b, b, c without a gives b, c. A
// course id repeated in the wanted list is therefore added once.
QStringList without(const QStringList &items, const QStringList &excluded)
{
    QStringList kept;
    for (const QString &item : items) {
        if (!excluded.contains(item) && !kept.contains(item))
            kept.append(item);
    }
    return kept;
}

// Braced lists are built outside the statements that co_await: GCC 12 cannot keep their arrays
// across a suspension ("array used as initializer").
QJsonObject dropped()
{
    return QJsonObject { { QStringLiteral("status"), QStringLiteral("dropped") } };
}

PlacementEntry failedRow(const QString &courseName, const QString &reason)
{
    return PlacementEntry { .assigned = false, .courseName = courseName, .groupName = {}, .reason = reason };
}

} // namespace

bool StudentsRemoteSource::_stagesMatch(
    const std::optional<QString> &studentStage, const std::optional<QString> &groupGrade)
{
    // The matching rule lives in GradeComparison; a change there applies here as well.
    return GradeComparison::_stagesMatch(studentStage, groupGrade);
}

int StudentsRemoteSource::_normalizeStage(const QString &grade)
{
    return GradeComparison::_normalizeStage(grade);
}

QCoro::Task<PlacementReport> StudentsRemoteSource::updateStudentSubjects(
    QString studentId, QStringList courseIds)
{
    // Stands outside the try, so a missing centre reaches the caller without the log line below.
    const QString scope = CenterScope::require();
    const QString centerId = scope;
    try {
        const QStringList current = co_await getStudentSubjectIds(studentId);
        // With current courses a, b and wanted b, c, the added list is c and the removed list is
        // a; b is in neither and stays untouched.
        const QStringList added = without(courseIds, current);
        const QStringList removed = without(current, courseIds);

        const std::optional<QJsonObject> enrollment = co_await from(QStringLiteral("student_enrollments"))
                                                          .select(QStringLiteral("grade_level"))
                                                          .eq(QStringLiteral("student_id"), studentId)
                                                          .eq(QStringLiteral("center_id"), centerId)
                                                          .maybeSingle();
        // Without an enrolment row or a grade the stage is none, and _stagesMatch decides what
        // that fits.
        const std::optional<QString> stage = enrollment
            ? JsonRead::optionalText(JsonRead::field(*enrollment, QStringLiteral("grade_level")))
            : std::nullopt;

        // Removed courses keep their rows and are only marked as dropped. An error in this request
        // ends the update before any course is added.
        if (!removed.isEmpty()) {
            const PostgrestBuilder dropCourses = from(QStringLiteral("student_courses"))
                                                     .update(dropped())
                                                     .eq(QStringLiteral("student_id"), studentId)
                                                     .eq(QStringLiteral("center_id"), centerId)
                                                     .inFilter(QStringLiteral("course_id"), removed);
            co_await dropCourses.execute();
            // The courses are already dropped at this point, so an error in leaving their groups
            // is only logged and the added courses still go ahead.
            try {
                // The groups are not filtered by status, so memberships in groups that are no
                // longer active are dropped too.
                const QJsonArray groups
                    = co_await rowsWhereIn(from(QStringLiteral("groups")).select(QStringLiteral("id")),
                        QStringLiteral("course_id"), removed);
                QStringList groupIds;
                for (const QJsonValue &group : groups)
                    groupIds.append(JsonRead::textOf(group.toObject().value(QStringLiteral("id"))));
                if (!groupIds.isEmpty()) {
                    const PostgrestBuilder dropMemberships
                        = from(QStringLiteral("student_group_enrollments"))
                              .update(dropped())
                              .eq(QStringLiteral("student_id"), studentId)
                              .inFilter(QStringLiteral("group_id"), groupIds);
                    co_await dropMemberships.execute();
                }
            } catch (...) {
                Console::print(
                    QStringLiteral(
                        "⚠️ [updateStudentSubjects] Failed to drop student from related groups: ")
                    + currentError());
            }
        }

        // One request fetches the names of all the added courses; an id the answer lacks gets the
        // placeholder name below.
        QHash<QString, QString> courseNames;
        if (!added.isEmpty()) {
            const QJsonArray courses
                = co_await rowsWhereIn(from(QStringLiteral("courses")).select(QStringLiteral("id,name")),
                    QStringLiteral("id"), added);
            for (const QJsonValue &course : courses) {
                const QJsonObject row = course.toObject();
                courseNames.insert(JsonRead::textOf(row.value(QStringLiteral("id"))),
                    JsonRead::text(JsonRead::field(row, QStringLiteral("name"))));
            }
        }

        PlacementReport report;
        // One course after the other: each placement sees the memberships the earlier ones made.
        for (const QString &courseId : added) {
            const QList<QJsonObject> courseRow { QJsonObject { { QStringLiteral("student_id"), studentId },
                { QStringLiteral("course_id"), courseId }, { QStringLiteral("center_id"), centerId },
                { QStringLiteral("status"), QStringLiteral("active") } } };
            // The course row is written first, then the payments, then the group. An exception
            // from either of the first two ends the whole update, and the courses after this one
            // are not added.
            co_await _insertStudentCoursesSafe(courseRow);
            co_await _createPaymentsForNewCourses(QStringList(courseId));
            const QString courseName = courseNames.value(courseId, QStringLiteral("مادة غير معروفة"));
            report.append(co_await _placeInGroup(centerId, studentId, courseId, courseName, stage));
        }
        co_return report;
    } catch (...) {
        Console::print(QStringLiteral("❌ [updateStudentSubjects] Error: ") + currentError());
        // Passes on the original exception, so the caller gets no report, not even for the courses
        // already placed.
        throw;
    }
}

// Tries the active groups of a fitting stage in the order the backend returns them and takes the
// first with a free place, a free day and an enrolment that succeeds. The parameters are taken by
// value because the coroutine still uses them after it has been suspended. Errors caught here turn
// into an entry rather than reach the caller.
QCoro::Task<PlacementEntry> StudentsRemoteSource::_placeInGroup(
    QString centerId, QString studentId, QString courseId, QString courseName, std::optional<QString> stage)
{
    // Holds the reason of the latest refusal, which is the one reported: if the first group is
    // full and the second falls on a busy day, the entry names the schedule conflict.
    QString note = stageMismatch;
    try {
        const QJsonArray groups
            = co_await from(QStringLiteral("groups"))
                  .select(QStringLiteral("id,group_name,grade_level,day_of_week,start_time,max_students"))
                  .eq(QStringLiteral("course_id"), courseId)
                  .eq(QStringLiteral("center_id"), centerId)
                  .eq(QStringLiteral("status"), QStringLiteral("active"))
                  .rows();
        QList<QJsonObject> candidates;
        for (const QJsonValue &group : groups) {
            const QJsonObject row = group.toObject();
            if (_stagesMatch(
                    stage, JsonRead::optionalText(JsonRead::field(row, QStringLiteral("grade_level")))))
                candidates.append(row);
        }
        if (candidates.isEmpty())
            co_return failedRow(courseName, stageMismatch);

        // Memberships of every centre: a student cannot sit in two places on the same day.
        const QJsonArray memberships
            = co_await from(QStringLiteral("student_group_enrollments"))
                  .select(QStringLiteral("group_id,groups(day_of_week,start_time,group_name)"))
                  .eq(QStringLiteral("student_id"), studentId)
                  .eq(QStringLiteral("status"), QStringLiteral("active"))
                  .rows();
        // Only weekdays are gathered, so a group on a busy day is refused whatever its start time.
        QSet<qint64> busyDays;
        for (const QJsonValue &membership : memberships) {
            // A membership whose group is null or has no usable day reads as empty objects and
            // adds nothing.
            if (const std::optional<qint64> day = dayOf(membership.toObject()
                                                            .value(QStringLiteral("groups"))
                                                            .toObject()
                                                            .value(QStringLiteral("day_of_week"))))
                busyDays.insert(*day);
        }

        for (const QJsonObject &group : std::as_const(candidates)) {
            const QString groupId = JsonRead::textOf(group.value(QStringLiteral("id")));
            const qint64 capacity
                = JsonRead::wholeNumber(JsonRead::field(group, QStringLiteral("max_students")));
            // A capacity of 0 or less means no limit, and the members are then not counted.
            if (capacity > 0) {
                const qint64 members = co_await from(QStringLiteral("student_group_enrollments"))
                                           .eq(QStringLiteral("group_id"), groupId)
                                           .eq(QStringLiteral("status"), QStringLiteral("active"))
                                           .count();
                // With a capacity of 20, a group of 19 still takes the student and one of 20 does
                // not.
                if (members >= capacity) {
                    note = groupFull;
                    continue;
                }
            }
            const std::optional<qint64> day = dayOf(group.value(QStringLiteral("day_of_week")));
            // A group without a usable day cannot clash and passes this test.
            if (day && busyDays.contains(*day)) {
                note = scheduleConflict;
                continue;
            }
            // The inner try confines a failed enrolment to this group, so the loop goes on to the
            // next candidate.
            try {
                // The local pointer keeps the enroller alive while the coroutine is suspended in
                // its call.
                const std::shared_ptr<GroupEnroller> placer = enroller();
                co_await placer->enrollStudentInGroup(groupId, studentId, placementNotes);
                PlacementEntry placed;
                placed.assigned = true;
                placed.courseName = courseName;
                placed.groupName = JsonRead::text(JsonRead::field(group, QStringLiteral("group_name")));
                co_return placed;
            } catch (...) {
                // The console gets the error's own text, while the note gets the wording meant for
                // users, since it ends up in the report.
                Console::print(
                    QStringLiteral("⚠️ [Placement] فشل أثناء التسكين: ") + currentError());
                note = QStringLiteral("فشل أثناء التسكين: ") + UserFacingError::current();
            }
        }
    } catch (...) {
        // An error while reading the groups, memberships or member counts ends the search for this
        // course; updateStudentSubjects records the entry and goes on to the next one.
        Console::print(QStringLiteral("⚠️ [Placement] خطأ أثناء البحث عن مجموعة: ")
            + currentError());
        note = QStringLiteral("خطأ أثناء البحث عن مجموعة: ") + UserFacingError::current();
    }
    // Reached when each candidate was refused or the search failed.
    co_return failedRow(courseName, note);
}
