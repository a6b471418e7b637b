/*
 * Answers which students can be offered for a group, by reading the backend in steps and then
 * filtering in memory. The group and its members come first and must succeed; the candidates, the
 * course's students and the other groups' times follow, and a failure there is logged and leaves
 * that collection as it stands. A last pass over the candidates drops those that do not fit,
 * counts each one's groups and marks conflicts. Each step and each dropped candidate is printed,
 * so that the log explains why a student is or is not offered.
 */
#include "features/groups/data/groups_remote_source.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/grade_comparison.h"
#include "core/utils/json_read.h"
#include "platform/console.h"

using namespace BackendRequests;

namespace {

const QString endLine
    = QStringLiteral("=================== 🧠 [SmartGroups] DIAGNOSTIC LOG END ===================");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString shown(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("null"));
}

// A grade on either side that is missing or blank never rules a candidate out.
bool gradesAgree(const std::optional<QString> &candidate, const std::optional<QString> &group)
{
    // The optionals are tested before they are dereferenced, so the order of these conditions
    // matters.
    if (!candidate || !group || candidate->trimmed().isEmpty() || group->trimmed().isEmpty())
        return true;
    return GradeComparison::_stagesMatch(candidate, group);
}

// The common shape that both sources of candidates are brought to, so that the filter need not
// know which one answered. The id stays optional here: a row without one is kept until the filter,
// which logs it and drops it.
struct CandidateRow
{
    std::optional<QString> studentId;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> grade;
};

CandidateRow candidateFrom(
    const QJsonObject &student, const QJsonValue &rowStudentId, std::optional<QString> grade)
{
    using namespace JsonRead;
    // The student object may be empty, because toObject gives an empty object for a null or
    // missing embedded student. The id then comes from the row itself, the name becomes the
    // general word for a student and the phone stays unset.
    CandidateRow candidate;
    candidate.studentId = optionalText(field(student, QStringLiteral("id")));
    // The row's own student_id is only the second choice. For a row with student_id "s1" and no
    // embedded student the candidate still gets the id "s1" and can be offered.
    if (!candidate.studentId)
        candidate.studentId = optionalText(Field { QStringLiteral("student_id"), rowStudentId });
    candidate.name
        = optionalText(field(student, QStringLiteral("full_name"))).value_or(QStringLiteral("طالب"));
    candidate.phone = optionalText(field(student, QStringLiteral("phone")));
    candidate.grade = std::move(grade);
    return candidate;
}

// The index counts from 0 and is the candidate's place in the list as loaded, not in the result,
// so the numbers in the log run on across skipped candidates.
QString candidateLine(int index, const QString &text)
{
    return QStringLiteral("   [Candidate #%1] ").arg(index) + text;
}

} // namespace

// The search is taken by value because the coroutine suspends at each request: a reference to a
// caller's temporary would dangle after the first one.
QCoro::Task<QList<SmartStudentOption>> GroupsRemoteSource::getAvailableStudentsForGroup(
    CandidateSearch search)
{
    using namespace JsonRead;
    const QString filterText = enumText(search.filterType);
    Console::print(
        QStringLiteral("=================== 🧠 [SmartGroups] DIAGNOSTIC LOG START ==================="));
    Console::print(
        QStringLiteral("🧠 [SmartGroups] Fetching students for group ID: ") + quoted(search.groupId));
    Console::print(QStringLiteral("   - filterType: ") + filterText);
    Console::print(QStringLiteral("   - filterByStage: ") + shown(search.filterByStage));
    Console::print(QStringLiteral("   - filterByCourse: ") + shown(search.filterByCourse));
    Console::print(QStringLiteral("   - searchQuery: ") + quoted(search.searchQuery));

    const std::optional<QString> centerId = CenterScope::currentCenterId();
    Console::print(
        QStringLiteral("   - Teacher/User Auth Center ID (_getCenterId): ") + quoted(shown(centerId)));
    // The queries below all filter by the centre, so without one the search ends before any
    // request is sent.
    if (!centerId) {
        Console::print(QStringLiteral(
            "⚠️ [SmartGroups] CRITICAL WARNING: effectiveCenterId is NULL or EMPTY! Aborting and returning []"));
        co_return QList<SmartStudentOption> {};
    }

    // Steps 1 and 2: without the group and its members nothing sound can be offered, so their
    // failures reach the caller.
    std::optional<QJsonObject> group;
    // Filled in step 2 and read in step 5, where a student found here is dropped before any other
    // filter is looked at.
    QSet<QString> members;
    try {
        Console::print(QStringLiteral("🔍 [SmartGroups] Step 1: Getting group info for groupId: ")
            + search.groupId + QStringLiteral(" ..."));
        group
            = co_await from(QStringLiteral("groups"))
                  .select(QStringLiteral(
                      "id, group_name, grade_level, course_id, day_of_week, start_time, end_time, max_students, center_id"))
                  .eq(QStringLiteral("id"), search.groupId)
                  .eq(QStringLiteral("center_id"), *centerId)
                  .isNull(QStringLiteral("deleted_at"))
                  .maybeSingle();
        Console::print(QStringLiteral("   - Group Data fetched from server: ")
            + (group ? QString::fromUtf8(QJsonDocument(*group).toJson(QJsonDocument::Compact))
                     : QStringLiteral("null")));
        // This test also protects the code after the block: from there on the group is
        // dereferenced without another check.
        if (!group) {
            // Not a group of this centre: its students are not this centre's to offer.
            Console::print(QStringLiteral("✅ [SmartGroups] Final available students count: 0"));
            Console::print(endLine);
            co_return QList<SmartStudentOption> {};
        }
        Console::print(QStringLiteral("   - Effective Center ID determined: ") + quoted(*centerId));

        Console::print(QStringLiteral("🔍 [SmartGroups] Step 2: Getting active enrolled students for group ")
            + search.groupId + QStringLiteral("..."));
        const QJsonArray memberRows = co_await from(QStringLiteral("student_group_enrollments"))
                                          .select(QStringLiteral("student_id"))
                                          .eq(QStringLiteral("group_id"), search.groupId)
                                          .eq(QStringLiteral("status"), QStringLiteral("active"))
                                          .eq(QStringLiteral("center_id"), *centerId)
                                          .rows();
        // A row whose student_id cannot be read as text is passed over rather than failing the
        // step.
        for (const QJsonValue &row : memberRows) {
            if (const auto id = optionalText(field(row.toObject(), QStringLiteral("student_id"))))
                members.insert(*id);
        }
        Console::print(QStringLiteral("   - Active Enrolled Students Count: %1").arg(members.size()));
        Console::print(QStringLiteral("   - Active Enrolled Student IDs: ")
            + QStringList(members.values()).join(QStringLiteral(", ")));
    } catch (...) {
        Console::print(QStringLiteral("❌ [SmartGroups] CRITICAL ERROR in getAvailableStudentsForGroup: ")
            + currentError());
        Console::print(endLine);
        // Unlike the handlers of the later steps, this one throws on. An unread member list would
        // look the same as an empty one, and enrolled students would be offered again.
        throw;
    }

    std::optional<QString> groupGrade = optionalText(field(*group, QStringLiteral("grade_level")));
    // The group's own grade wins over the one the caller sent; filterByStage only fills the gap
    // when the row has none. The course below follows the same order, so a caller's stale value
    // cannot override what the backend holds.
    if (!groupGrade)
        groupGrade = search.filterByStage;
    std::optional<QString> groupCourse = optionalText(field(*group, QStringLiteral("course_id")));
    if (!groupCourse)
        groupCourse = search.filterByCourse;
    // The day and the start are both needed for the conflict check in step 5. A group that lacks
    // either one conflicts with nothing.
    const std::optional<qint64> groupDay = truncatedWhole(field(*group, QStringLiteral("day_of_week")));
    const std::optional<QString> groupStart = optionalText(field(*group, QStringLiteral("start_time")));

    // Step 3: the centre's students.
    QList<CandidateRow> candidates;
    // Candidates come from the centre's enrolments first, because those rows carry the grade that
    // the stage filter needs. A student whose enrolment is rejected is left out by the query.
    try {
        Console::print(
            QStringLiteral("🔍 [SmartGroups] Step 3: Querying student_enrollments table (center_id: ")
            + quoted(*centerId) + QStringLiteral(")..."));
        const QJsonArray rows
            = co_await from(QStringLiteral("student_enrollments"))
                  .select(QStringLiteral("student_id, grade_level, students(id, full_name, phone)"))
                  .eq(QStringLiteral("center_id"), *centerId)
                  .neq(QStringLiteral("status"), QStringLiteral("rejected"))
                  .rows();
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            candidates.append(candidateFrom(row.value(QStringLiteral("students")).toObject(),
                row.value(QStringLiteral("student_id")),
                optionalText(field(row, QStringLiteral("grade_level")))));
        }
        Console::print(
            QStringLiteral("   - student_enrollments query returned: %1 records").arg(rows.size()));
    } catch (...) {
        // The failure goes no further: the list is still empty when the query itself fails, and
        // that is what sends the search to the fallback below.
        Console::print(QStringLiteral("⚠️ [SmartGroups] Exception while querying student_enrollments: ")
            + currentError());
    }
    // Reached both when the enrolments could not be read and when they held no rows, since either
    // case leaves the list empty.
    if (candidates.isEmpty()) {
        try {
            Console::print(
                QStringLiteral(
                    "🔍 [SmartGroups] Step 3 Fallback: Querying students table directly (center_id: ")
                + quoted(*centerId) + QStringLiteral(")..."));
            const QJsonArray rows = co_await from(QStringLiteral("students"))
                                        .select(QStringLiteral("id, full_name, phone, center_id"))
                                        .eq(QStringLiteral("center_id"), *centerId)
                                        .rows();
            for (const QJsonValue &value : rows) {
                const QJsonObject row = value.toObject();
                // This source has no grade column, so the grade is passed as unset. gradesAgree
                // treats that as agreement, which means that the stage filter drops none of the
                // candidates found this way.
                candidates.append(candidateFrom(row, row.value(QStringLiteral("id")), std::nullopt));
            }
            Console::print(QStringLiteral("   - Direct students query returned: %1 students for center_id: ")
                               .arg(rows.size())
                + *centerId);
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [SmartGroups] Direct students fallback query error: ")
                + currentError());
        }
    }

    // Step 3.5: the students of the group's subject.
    QSet<QString> courseStudents;
    // Read only for the filter that uses it and only when a course is known, from the group or
    // from the caller. In other cases the set stays empty, and step 5 reads an empty set as no
    // course restriction.
    if (search.filterType == StudentFilterType::sameCourse && groupCourse) {
        try {
            Console::print(
                QStringLiteral("🔍 [SmartGroups] Step 3.5: Querying student_courses for course_id: ")
                + *groupCourse + QStringLiteral("..."));
            const QJsonArray rows = co_await from(QStringLiteral("student_courses"))
                                        .select(QStringLiteral("student_id"))
                                        .eq(QStringLiteral("course_id"), *groupCourse)
                                        .eq(QStringLiteral("status"), QStringLiteral("active"))
                                        .eq(QStringLiteral("center_id"), *centerId)
                                        .rows();
            for (const QJsonValue &row : rows) {
                if (const auto id = optionalText(field(row.toObject(), QStringLiteral("student_id"))))
                    courseStudents.insert(*id);
            }
            Console::print(
                QStringLiteral("   - student_courses query returned: %1 enrolled student IDs for this course")
                    .arg(courseStudents.size()));
        } catch (...) {
            // A failed read is treated like a course without students: the set is empty and the
            // course filter is not applied.
            Console::print(
                QStringLiteral("⚠️ [SmartGroups] Could not fetch student_courses: ") + currentError());
        }
    }

    // Step 4: every student's active groups in the centre, for the counts and the conflict check.
    QHash<QString, QList<StudentGroupInfo>> groupsOfStudent;
    try {
        Console::print(
            QStringLiteral("🔍 [SmartGroups] Step 4: Getting all group enrollments for conflict check..."));
        const QJsonArray rows = co_await from(QStringLiteral("student_group_enrollments"))
                                    .select(QStringLiteral("student_id, group_id"))
                                    .eq(QStringLiteral("center_id"), *centerId)
                                    .eq(QStringLiteral("status"), QStringLiteral("active"))
                                    .rows();
        // The enrolments are kept as pairs while the groups they name are fetched together, which
        // takes far fewer requests than one for each enrolment. For the pairs (s1, g1), (s1, g2)
        // and (s2, g1) the ids asked for are g1 and g2; afterwards s1 has two groups and s2 has
        // one.
        QList<QPair<QString, QString>> links;
        QStringList groupIds;
        // Keeps each group id to one place in the request, while the list beside it holds the
        // order in which the ids were first met.
        QSet<QString> seen;
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            const auto studentId = optionalText(field(row, QStringLiteral("student_id")));
            const auto groupId = optionalText(field(row, QStringLiteral("group_id")));
            if (!studentId || !groupId)
                continue;
            links.append({ *studentId, *groupId });
            if (!seen.contains(*groupId)) {
                seen.insert(*groupId);
                groupIds.append(*groupId);
            }
        }
        QHash<QString, QJsonObject> groupRows;
        // Deleted groups are left out by this query, not by the enrolments query above, so a link
        // to one is still in the list at this point.
        const QJsonArray groupsRead = co_await rowsWhereIn(
            from(QStringLiteral("groups"))
                .select(QStringLiteral("id, group_name, day_of_week, start_time, end_time"))
                .eq(QStringLiteral("center_id"), *centerId)
                .isNull(QStringLiteral("deleted_at")),
            QStringLiteral("id"), groupIds);
        // Indexed by id so that each link finds its group by one hash lookup instead of a walk
        // through the rows.
        for (const QJsonValue &value : groupsRead) {
            const QJsonObject row = value.toObject();
            groupRows.insert(textOf(row.value(QStringLiteral("id"))), row);
        }
        for (const auto &[studentId, groupId] : std::as_const(links)) {
            const auto found = groupRows.constFind(groupId);
            // The group was not returned, for example because it is deleted. The link then adds
            // neither to the student's count nor to the conflicts.
            if (found == groupRows.constEnd())
                continue;
            // operator[] creates the student's list at the first link, so a student appears in the
            // map only with at least one group.
            groupsOfStudent[studentId].append(StudentGroupInfo {
                text(field(*found, QStringLiteral("group_name"))),
                truncatedWhole(field(*found, QStringLiteral("day_of_week"))),
                optionalText(field(*found, QStringLiteral("start_time"))),
            });
        }
        Console::print(QStringLiteral("   - Conflict map built for %1 students").arg(groupsOfStudent.size()));
    } catch (...) {
        // When a query of this step fails the map is empty: the candidates are still offered, with
        // a group count of 0 and no conflict marked.
        Console::print(
            QStringLiteral("⚠️ [SmartGroups] Step 4: Skipping conflict check due to: ") + currentError());
    }

    // Step 5: the filter.
    Console::print(QStringLiteral("🔍 [SmartGroups] Step 5: Filtering candidates (Total candidates: %1)...")
                       .arg(candidates.size()));
    // Lowered once, outside the loop. The name is lowered for the comparison too, so "SARA" finds
    // "Sara Ali"; the phone is compared as stored.
    const QString needle = search.searchQuery.toLower();
    QList<SmartStudentOption> options;
    for (int index = 0; index < candidates.size(); ++index) {
        const CandidateRow &candidate = candidates.at(index);
        // Without an id the candidate could be neither matched against the sets nor enrolled. This
        // comes first because the lines below dereference the id.
        if (!candidate.studentId || candidate.studentId->isEmpty()) {
            Console::print(candidateLine(index, QStringLiteral("❌ Skipped: studentId is null/empty")));
            continue;
        }
        const QString &id = *candidate.studentId;
        const QString name = quoted(candidate.name);
        if (members.contains(id)) {
            Console::print(candidateLine(index,
                QStringLiteral("❌ Skipped: ") + name + QStringLiteral(" (ID: ") + id
                    + QStringLiteral(") is ALREADY ENROLLED in group")));
            continue;
        }
        // A candidate stays when either the name or the phone contains the text; an empty search
        // text keeps everyone. A missing phone counts as an empty one, which a non-empty text does
        // not match.
        if (!needle.isEmpty() && !candidate.name.toLower().contains(needle)
            && !candidate.phone.value_or(QString()).contains(needle)) {
            Console::print(candidateLine(index,
                QStringLiteral("❌ Skipped: ") + name + QStringLiteral(" does not match searchQuery ")
                    + quoted(search.searchQuery)));
            continue;
        }
        // Only this filter and the course filter look at the grade. Under the others a candidate
        // of another stage is offered.
        if (search.filterType == StudentFilterType::sameStage && !gradesAgree(candidate.grade, groupGrade)) {
            Console::print(candidateLine(index,
                QStringLiteral("❌ Skipped: ") + name + QStringLiteral(" stage ")
                    + quoted(shown(candidate.grade)) + QStringLiteral(" does not match groupStage ")
                    + quoted(shown(groupGrade))));
            continue;
        }
        // With a set of s1 and s2, a candidate s3 is dropped here, while s1 must still pass the
        // grade check below. With an empty set both checks are skipped and s3 stays.
        if (search.filterType == StudentFilterType::sameCourse && !courseStudents.isEmpty()) {
            if (!courseStudents.contains(id)) {
                Console::print(candidateLine(index,
                    QStringLiteral("❌ Skipped: ") + name
                        + QStringLiteral(" not in allowedCourseStudentIds for course ")
                        + shown(groupCourse)));
                continue;
            }
            // A course may be taught in several stages, so belonging to the course is not enough:
            // the grade must agree as well, unless one side has none.
            if (!gradesAgree(candidate.grade, groupGrade)) {
                Console::print(candidateLine(
                    index, QStringLiteral("❌ Skipped: ") + name + QStringLiteral(" stage mismatch")));
                continue;
            }
        }
        // value gives an empty list for a student who is not in the map, without adding an entry
        // as operator[] would. Members of this group were dropped above, so the groups listed here
        // are other ones.
        const QList<StudentGroupInfo> theirGroups = groupsOfStudent.value(id);
        // Any other group on the same weekday is a conflict, whatever its hours.
        const bool conflict = groupDay && groupStart
            && std::any_of(theirGroups.begin(), theirGroups.end(), [&](const StudentGroupInfo &info) {
                   // For a group on day 2, a student's other group on day 2 with a start time is a
                   // conflict; one on day 2 without a start time, or on day 3, is not.
                   return info.dayOfWeek == groupDay && info.startTime.has_value();
               });
        // Those who pass under this filter have no groups, so their count is 0 and their conflict
        // is false.
        if (search.filterType == StudentFilterType::noGroups && !theirGroups.isEmpty()) {
            Console::print(candidateLine(index,
                QStringLiteral("❌ Skipped: ") + name
                    + QStringLiteral(" has existing groups and filter is noGroups")));
            continue;
        }
        Console::print(candidateLine(index,
            QStringLiteral("✅ ADDED: ") + name + QStringLiteral(" (ID: ") + id + QStringLiteral(", Phone: ")
                + shown(candidate.phone) + QStringLiteral(", Stage: ") + shown(candidate.grade)
                + QStringLiteral(", Conflict: ")
                + (conflict ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')')));
        // A conflict does not remove the candidate. It is carried as a flag, and the state's
        // "select all" leaves such a student out while a single choice can still take them.
        options.append(
            SmartStudentOption { id, candidate.name, candidate.phone, int(theirGroups.size()), conflict });
    }

    // Candidates without a conflict first, then by name in code-unit order.
    std::stable_sort(
        options.begin(), options.end(), [](const SmartStudentOption &a, const SmartStudentOption &b) {
            // The flag decides only where it differs; within the same flag the names decide. Sara
            // with a conflict, Omar without and Ali with one come out as Omar, Ali, Sara.
            if (a.hasConflict != b.hasConflict)
                return !a.hasConflict;
            // Equal names are not less than each other in either direction, so the stable sort
            // leaves them in the order they were loaded.
            return a.fullName < b.fullName;
        });
    Console::print(QStringLiteral("✅ [SmartGroups] Final available students count: %1").arg(options.size()));
    Console::print(endLine);
    co_return options;
}
