/*
 * Loads and stores groups in the "groups" table and their weekly slots in the "schedules" table,
 * as coroutines over Supabase requests bound to the current center's id. Reading turns rows into
 * Group objects after the embedded course and teacher names are lifted to flat keys; writing
 * strips those keys again and builds the slot rows separately. A group and its slots are saved by
 * separate requests, so the group row goes first and a refused slot insert is undone by further
 * requests. Failures caught on the way are printed and thrown on to the caller.
 */
#include "features/groups/data/groups_remote_source.h"

#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/error/record_not_found_exception.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/utils/json_read.h"
#include "features/auth/data/auth_service.h"
#include "platform/console.h"
#include "shared/models/week_days.h"

using namespace BackendRequests;

namespace {

// PostgREST select list: all columns of the group, plus the related course and, through the
// teacher, the user's name as nested objects. withDisplayNames depends on exactly this nesting.
const QString groupColumns = QStringLiteral("*, courses(name), teachers(users(full_name))");
const QString noCenter = QStringLiteral("Center ID غير موجود");
const QString groupNotOnServer = QStringLiteral("المجموعة غير موجودة على السيرفر");
const QString duplicateGroupName = QStringLiteral("اسم المجموعة مستخدم بالفعل لهذه المادة");

void logError(const QString &text)
{
    Console::print(QStringLiteral("❌ [GroupsRemote] Error: ") + text);
}

// A group row with the names of its embedded course and teacher under "course_name" and
// "teacher_name", as Group::fromJson reads them; a teacher name the row carries itself is kept.
QJsonObject withDisplayNames(QJsonObject row)
{
    // A row with "courses": {"name": "Physics"} gets "course_name": "Physics". Without a course
    // name the key is still written, as null, replacing whatever the row held there.
    const JsonRead::Field course
        = JsonRead::firstPath(row, { { QStringLiteral("courses"), QStringLiteral("name") } });
    row.insert(
        QStringLiteral("course_name"), course.isPresent() ? course.value : QJsonValue(QJsonValue::Null));
    if (!JsonRead::field(row, QStringLiteral("teacher_name")).isPresent()) {
        const JsonRead::Field teacher = JsonRead::firstPath(
            row, { { QStringLiteral("teachers"), QStringLiteral("users"), QStringLiteral("full_name") } });
        if (teacher.isPresent())
            row.insert(QStringLiteral("teacher_name"), teacher.value);
    }
    return row;
}

// Minutes since midnight of "HH:MM" (seconds ignored); none for a text that is no time.
std::optional<int> minutesOf(const QString &time)
{
    // "09:30:00" splits into "09", "30" and "00" and gives 9 * 60 + 30 = 570. Text without a colon
    // has no second piece and gives none.
    const QStringList pieces = time.split(QLatin1Char(':'));
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = pieces.value(0).toInt(&hourOk);
    const int minute = pieces.value(1).toInt(&minuteOk);
    if (pieces.size() < 2 || !hourOk || !minuteOk)
        return std::nullopt;
    return hour * 60 + minute;
}

// Builds one slot from a "schedules" row. The subject and group names are not taken from that row,
// so the caller passes them in from the group's own row.
ScheduleSession slotFromRow(const QJsonObject &row, const QJsonObject &groupRow, const QString &courseName)
{
    using namespace JsonRead;
    ScheduleSession slot;
    slot.id = text(field(row, QStringLiteral("id")));
    slot.subjectId = text(field(row, QStringLiteral("course_id")));
    slot.subjectName = courseName;
    // Read so that saving the group again keeps each slot's own teacher.
    slot.teacherId = optionalText(field(row, QStringLiteral("teacher_id")));
    // The room's name comes from the embedded "classrooms" object, so the query has to select
    // classrooms(name) along with the slot's columns.
    slot.roomId = text(field(row, QStringLiteral("classroom_id")));
    slot.roomName = text(firstPath(row, { { QStringLiteral("classrooms"), QStringLiteral("name") } }));
    slot.dayOfWeek = WeekDays::read(row.value(QStringLiteral("day_of_week")));
    slot.startTime = text(field(row, QStringLiteral("start_time")));
    slot.endTime = text(field(row, QStringLiteral("end_time")));
    // A status that is missing or matches no SessionStatus name is read as scheduled, so an
    // unknown value does not stop the group from loading.
    slot.status = enumFromName<SessionStatus>(text(field(row, QStringLiteral("status"))))
                      .value_or(SessionStatus::scheduled);
    slot.groupName = text(field(groupRow, QStringLiteral("group_name")));
    return slot;
}

// By day, then by start time (a time that cannot be read last), then as given.
void sortSlots(QList<ScheduleSession> &slotList)
{
    // The stable sort keeps slots that compare equal in the order they were given, which covers
    // equal start times and several unreadable ones on the same day.
    std::stable_sort(
        slotList.begin(), slotList.end(), [](const ScheduleSession &a, const ScheduleSession &b) {
            if (a.dayOfWeek != b.dayOfWeek)
                return a.dayOfWeek < b.dayOfWeek;
            // Comparing minutes instead of text puts "9:00" (540) before "10:00" (600), where a
            // text comparison would reverse them.
            const std::optional<int> left = minutesOf(a.startTime);
            const std::optional<int> right = minutesOf(b.startTime);
            if (left && right)
                return *left < *right;
            // Reached when at least one time is unreadable. Only a readable left against an
            // unreadable right counts as less; two unreadable times are equal, which keeps the
            // ordering valid for the sort.
            return left.has_value() && !right.has_value();
        });
}

// The "schedules" rows of a group's slots. Each slot keeps its own teacher, else takes the group's;
// when any slot has a teacher every row carries the key (one request needs one set of keys).
QJsonArray slotRows(const Group &group, const QString &groupId, const QString &centerId,
    const std::optional<QString> &groupTeacher)
{
    // An empty teacher id on a slot counts as no teacher, so such a slot falls back to the group's
    // teacher as well.
    const auto teacherOf = [&](const ScheduleSession &slot) -> std::optional<QString> {
        if (slot.teacherId && !slot.teacherId->isEmpty())
            return slot.teacherId;
        return groupTeacher;
    };
    // Decided over all slots before any row is built. With no group teacher and two slots, one
    // having "t1", the rows carry "t1" and null; if neither has one, the key is left out of both.
    const bool withTeacher = std::any_of(group.sessions.begin(), group.sessions.end(),
        [&](const ScheduleSession &slot) { return teacherOf(slot).has_value(); });
    QJsonArray rows;
    for (const ScheduleSession &slot : group.sessions) {
        // Column values for one slot. An empty room id is sent as null, not as an empty string,
        // and the slot's own id is not sent.
        JsonFields row {
            { "course_id", group.courseId },
            { "classroom_id",
                slot.roomId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(slot.roomId) },
            { "day_of_week", WeekDays::toBackend(slot.dayOfWeek) },
            { "start_time", slot.startTime },
            { "end_time", slot.endTime },
            { "center_id", centerId },
        };
        if (withTeacher)
            row.insert(QStringLiteral("teacher_id"), JsonWrite::orNull(teacherOf(slot)));
        row.insert(QStringLiteral("grade_level"), JsonWrite::orNull(group.gradeLevel));
        row.insert(QStringLiteral("group_id"), groupId);
        // A cancelled slot stays cancelled when its group is saved again.
        row.insert(QStringLiteral("status"), enumName(slot.status));
        rows.append(row.toObject());
    }
    return rows;
}

// The group's own teacher; the signed-in user's only when the group has none.
QCoro::Task<std::optional<QString>> teacherFor(std::optional<QString> own)
{
    // An empty id is treated like a missing one. The argument is taken by value so that it stays
    // alive in the coroutine while the lookup is awaited.
    if (own && !own->isEmpty())
        co_return own;
    co_return co_await AuthService::getTeacherId();
}

// Drops the keys that do not belong in a write to "groups": the two names are put on rows for
// reading, and the sessions go to "schedules" through slotRows.
QJsonObject withoutDisplayKeys(QJsonObject row)
{
    for (const char *key : { "course_name", "teacher_name", "scheduled_sessions" })
        row.remove(QLatin1String(key));
    return row;
}

// Tells whether a failure is PostgreSQL's unique violation, code 23505. The pointer must not be
// null, since rethrowing a null one is undefined; addGroup checks that first.
bool isDuplicateKey(std::exception_ptr failure)
{
    try {
        // An exception_ptr cannot be inspected directly, so it is thrown again here and sorted by
        // type. Anything other than a BackendException is no duplicate.
        std::rethrow_exception(failure);
    } catch (const BackendException &backend) {
        return backend.code() == QLatin1String("23505");
    } catch (...) {
        return false;
    }
}

} // namespace

// Lists the center's groups that are not marked deleted, newest first. The weekly slots are not
// requested here; getGroup loads them for a single group.
QCoro::Task<QList<Group>> GroupsRemoteSource::getGroups(GroupFilters filters)
{
    const QString centerId = CenterScope::require(noCenter);
    try {
        PostgrestBuilder request = from(QStringLiteral("groups"))
                                       .select(groupColumns)
                                       .eq(QStringLiteral("center_id"), centerId)
                                       .isNull(QStringLiteral("deleted_at"));
        // Each filter that is set narrows the result further, and an unset one adds no condition.
        // Status is sent by its enum name.
        if (filters.courseId)
            request.eq(QStringLiteral("course_id"), *filters.courseId);
        if (filters.status)
            request.eq(QStringLiteral("status"), enumName(*filters.status));
        if (filters.gradeLevel)
            request.eq(QStringLiteral("grade_level"), *filters.gradeLevel);
        request.order(QStringLiteral("created_at"), Qt::DescendingOrder);
        const QJsonArray rows = co_await request.rows();
        QList<Group> groups;
        groups.reserve(rows.size());
        for (const QJsonValue &row : rows)
            groups.append(Group::fromJson(withDisplayNames(row.toObject())));
        co_return groups;
    } catch (...) {
        // currentError() takes no argument, so it is called inside the handler while the exception
        // is still current. The bare throw then passes on the same exception with its type intact.
        logError(currentError());
        throw;
    }
}

// Loads one group with its slots in two requests: the group row first, so that a missing or
// deleted group ends the call before any slots are fetched.
QCoro::Task<Group> GroupsRemoteSource::getGroup(QString id)
{
    try {
        const QString centerId = CenterScope::require(noCenter);
        const std::optional<QJsonObject> row = co_await from(QStringLiteral("groups"))
                                                   .select(groupColumns)
                                                   .eq(QStringLiteral("id"), id)
                                                   .eq(QStringLiteral("center_id"), centerId)
                                                   .isNull(QStringLiteral("deleted_at"))
                                                   .maybeSingle();
        // No row means the id is unknown, belongs to another center or is marked deleted; the
        // caller gets the same exception for all three.
        if (!row)
            throw RecordNotFoundException(groupNotOnServer);
        const QJsonArray slotData = co_await from(QStringLiteral("schedules"))
                                        .select(QStringLiteral("*, classrooms(name)"))
                                        .eq(QStringLiteral("group_id"), id)
                                        .eq(QStringLiteral("center_id"), centerId)
                                        .rows();
        // The names have to be flattened first, because the course name given to every slot is
        // read from the "course_name" key set here.
        const QJsonObject groupRow = withDisplayNames(*row);
        const QString courseName = JsonRead::text(JsonRead::field(groupRow, QStringLiteral("course_name")));
        QList<ScheduleSession> slotList;
        for (const QJsonValue &slot : slotData)
            slotList.append(slotFromRow(slot.toObject(), groupRow, courseName));
        sortSlots(slotList);
        co_return Group::fromJson(groupRow).copyWith(slotList);
    } catch (...) {
        logError(currentError());
        throw;
    }
}

// Stores a new group, then its slots, and returns the group as the server stored it. If the slots
// are refused, the group is removed again and the caller receives the slot error.
QCoro::Task<Group> GroupsRemoteSource::addGroup(Group group)
{
    const QString centerId = CenterScope::require(noCenter);
    std::exception_ptr failure;
    try {
        const std::optional<QString> teacherId = co_await teacherFor(group.teacherId);
        QJsonObject row = withoutDisplayKeys(group.toJson());
        // An empty id is left out of the insert instead of being sent as a value. The id in use is
        // read back from the stored row further down.
        if (group.id.isEmpty())
            row.remove(QStringLiteral("id"));
        // The current center replaces any center id the group object brought along, so the row is
        // always created in the center in scope.
        row.insert(QStringLiteral("center_id"), centerId);
        row.insert(QStringLiteral("teacher_id"), JsonWrite::orNull(teacherId));

        std::optional<QJsonObject> stored;
        // This insert has its own try block so that a unique violation from the later "schedules"
        // insert is not reported as a duplicate group name.
        try {
            stored = co_await from(QStringLiteral("groups")).insert(row).select().single();
        } catch (...) {
            // C++ does not allow co_await inside a catch handler, so failures are kept in a
            // variable and dealt with after the block. The same pattern serves the slot insert
            // below.
            failure = std::current_exception();
        }
        // Only the group's own insert can meet the unique name of a subject's groups.
        if (failure && isDuplicateKey(failure))
            throw std::runtime_error(duplicateGroupName.toStdString());
        if (failure)
            std::rethrow_exception(failure);
        // Taken from the returned row, not from the argument, whose id may be empty. The slot rows
        // and the rollback both depend on it.
        const QString groupId = JsonRead::textOf(stored->value(QStringLiteral("id")));
        Console::print(QStringLiteral("✅ [GroupsRemote] Group created with ID: ") + groupId);

        if (!group.sessions.isEmpty()) {
            const qsizetype count = group.sessions.size();
            Console::print(QStringLiteral("📅 [GroupsRemote] Saving %1 sessions to schedules...").arg(count));
            try {
                co_await from(QStringLiteral("schedules"))
                    .insert(slotRows(group, groupId, centerId, teacherId))
                    .execute();
            } catch (...) {
                failure = std::current_exception();
            }
            // Still null from the group insert at this point, since a failure there has already
            // been thrown; a value here can only come from the slots.
            if (failure) {
                Console::print(
                    QStringLiteral("❌ [GroupsRemote] Session creation failed, rolling back group..."));
                try {
                    // Slots go before the group because their group_id points to it.
                    co_await from(QStringLiteral("schedules"))
                        .deleteRows()
                        .eq(QStringLiteral("group_id"), groupId)
                        .eq(QStringLiteral("center_id"), centerId)
                        .execute();
                    co_await from(QStringLiteral("groups"))
                        .deleteRows()
                        .eq(QStringLiteral("id"), groupId)
                        .eq(QStringLiteral("center_id"), centerId)
                        .execute();
                    Console::print(QStringLiteral("🔄 [GroupsRemote] Group rolled back successfully"));
                } catch (...) {
                    // A failed rollback is only printed, so that the caller still gets the slot
                    // error that started it.
                    Console::print(
                        QStringLiteral("⚠️ [GroupsRemote] Rollback failed: ") + currentError());
                }
                std::rethrow_exception(failure);
            }
            Console::print(QStringLiteral("✅ [GroupsRemote] %1 sessions saved to schedules").arg(count));
        }

        // The insert returned only the group's own columns, without an embedded course, so the
        // course name is looked up separately and stays null unless that succeeds.
        QJsonObject result = *stored;
        result.insert(QStringLiteral("course_name"), QJsonValue(QJsonValue::Null));
        // The group is already saved here. A failed lookup is swallowed, as throwing would report
        // a stored group as not saved and invite a second attempt.
        try {
            const std::optional<QJsonObject> course = co_await from(QStringLiteral("courses"))
                                                          .select(QStringLiteral("name"))
                                                          .eq(QStringLiteral("id"), group.courseId)
                                                          .eq(QStringLiteral("center_id"), centerId)
                                                          .maybeSingle();
            if (course)
                result.insert(QStringLiteral("course_name"), course->value(QStringLiteral("name")));
        } catch (...) {
        }
        co_return Group::fromJson(result);
    } catch (...) {
        logError(currentError());
        throw;
    }
}

// Updates the group row and, unless slotWrite is keep, replaces all its slots: read the old ones,
// delete them, insert the new ones. The old rows must be read before the delete, as they are the
// only copy to restore from.
QCoro::Task<> GroupsRemoteSource::updateGroup(Group group, SlotWrite slotWrite)
{
    const QString centerId = CenterScope::require(noCenter);
    try {
        const std::optional<QString> teacherId = co_await teacherFor(group.teacherId);
        QJsonObject row = withoutDisplayKeys(group.toJson());
        // The id serves as the filter and is not rewritten, and created_at keeps its stored value,
        // which the ordering in getGroups relies on.
        for (const char *key : { "id", "center_id", "created_at" })
            row.remove(QLatin1String(key));
        row.insert(QStringLiteral("center_id"), centerId);
        row.insert(QStringLiteral("teacher_id"), JsonWrite::orNull(teacherId));
        // An update that matches no row is not an error in PostgREST. Asking for the ids of the
        // changed rows makes that case visible as an empty array.
        const QJsonArray updated = co_await from(QStringLiteral("groups"))
                                       .update(row)
                                       .eq(QStringLiteral("id"), group.id)
                                       .eq(QStringLiteral("center_id"), centerId)
                                       .select(QStringLiteral("id"))
                                       .rows();
        if (updated.isEmpty())
            throw RecordNotFoundException(groupNotOnServer);
        Console::print(QStringLiteral("✅ [GroupsRemote] Group updated: ") + group.id);
        if (slotWrite == SlotWrite::keep)
            co_return;

        // Kept to be put back should the new slots be refused.
        const QJsonArray previous = co_await from(QStringLiteral("schedules"))
                                        .select()
                                        .eq(QStringLiteral("group_id"), group.id)
                                        .eq(QStringLiteral("center_id"), centerId)
                                        .rows();
        // Slots are replaced as a whole, not matched one by one. Since slotRows sends no ids, a
        // saved slot does not keep the id it had before.
        co_await from(QStringLiteral("schedules"))
            .deleteRows()
            .eq(QStringLiteral("group_id"), group.id)
            .eq(QStringLiteral("center_id"), centerId)
            .execute();
        Console::print(QStringLiteral("🗑️ [GroupsRemote] Old schedules deleted for group: ") + group.id);
        // An empty session list together with a replacing write means the group ends up with no
        // slots, so there is nothing left to insert.
        if (group.sessions.isEmpty())
            co_return;

        const qsizetype count = group.sessions.size();
        Console::print(QStringLiteral("📅 [GroupsRemote] Saving %1 sessions...").arg(count));
        std::exception_ptr failure;
        try {
            co_await from(QStringLiteral("schedules"))
                .insert(slotRows(group, group.id, centerId, teacherId))
                .execute();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The old rows go back as they were read, with the columns the server returned. A
            // group that had no slots needs no restoring.
            if (!previous.isEmpty()) {
                try {
                    co_await from(QStringLiteral("schedules")).insert(previous).execute();
                } catch (...) {
                    Console::print(
                        QStringLiteral("⚠️ [GroupsRemote] Could not restore the previous sessions: ")
                        + currentError());
                }
            }
            // The insert error is passed on even when the old slots were restored, because the
            // requested schedule was not saved.
            std::rethrow_exception(failure);
        }
        Console::print(QStringLiteral("✅ [GroupsRemote] %1 sessions saved").arg(count));
    } catch (...) {
        Console::print(QStringLiteral("❌ [GroupsRemote] Error updating group: ") + currentError());
        throw;
    }
}

// Leaves the deletion to the database function safe_delete_group, called with the group, the
// center and the acting user, and sends no table requests of its own.
QCoro::Task<> GroupsRemoteSource::deleteGroup(QString id)
{
    try {
        const QString centerId = CenterScope::require(noCenter);
        // The user's id is sent as p_deleted_by, so without a signed-in user the call stops before
        // any request is made.
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        if (!user)
            throw std::runtime_error("User not authenticated");
        const QJsonObject params {
            { QStringLiteral("p_group_id"), id },
            { QStringLiteral("p_center_id"), centerId },
            { QStringLiteral("p_deleted_by"), user->id },
        };
        co_await rpc(QStringLiteral("safe_delete_group"), params).execute();
    } catch (...) {
        logError(currentError());
        throw;
    }
}
