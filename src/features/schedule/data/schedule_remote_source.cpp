/*
 * Translates between the backend's rows and the timetable's models. Each public call takes the
 * centre first, then runs its main query, whose failure is logged and rethrown, except in the
 * conflict check, which answers with an empty list instead. Side steps, such as looking up names
 * or notifying students, may fail without changing the main result. Names reach the slots either
 * nested in the query's own rows or through namesById, which asks for them in a second request.
 */
#include "features/schedule/data/schedule_remote_source.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "platform/console.h"
#include "shared/data/mappers.h"
#include "shared/models/week_days.h"

namespace {

using BackendRequests::currentError;
using BackendRequests::from;
using BackendRequests::rowsWhereIn;

const QString schedules = QStringLiteral("schedules");
// PostgREST follows the foreign key columns and nests the linked row under the name before the
// colon. A slot without a room or group has null there, which toObject turns into an empty object.
// Course names are not part of this query; getSessions fetches them separately.
const QString listColumns
    = QStringLiteral("*,classrooms:classroom_id(name),groups:group_id(group_name,deleted_at)");
const QString notifyProcedure = QStringLiteral("notify_group_schedule_change");

// Null, absent and non-string values all give a null QString; a number is not converted to text.
QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// Minutes since midnight of "HH:MM"; a text that is not two whole numbers is a failure here.
int minutesOf(const QString &time)
{
    // QList::value gives an empty string past the end, and that fails to parse, so "09" ends in
    // the exception and not in an out-of-range access. "09:30" gives 9 * 60 + 30 = 570; "09:30:00"
    // gives the same, as parts after the second are ignored.
    const QStringList parts = time.split(QLatin1Char(':'));
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = parts.value(0).toInt(&hoursRead, 10);
    const int minutes = parts.value(1).toInt(&minutesRead, 10);
    if (parts.size() < 2 || !hoursRead || !minutesRead)
        throw FormatException(QStringLiteral("Invalid time: ") + time);
    return hours * 60 + minutes;
}

// PostgREST matches arguments to a database function by name, so these keys must stay equal to the
// function's parameter names.
QJsonObject notice(const QString &groupId, const QString &title, const QString &body, const QString &centerId)
{
    return QJsonObject {
        { QStringLiteral("p_group_id"), groupId },
        { QStringLiteral("p_title"), title },
        { QStringLiteral("p_body"), body },
        { QStringLiteral("p_type"), QStringLiteral("schedule") },
        { QStringLiteral("p_center_id"), centerId },
    };
}

// The names of the centre's rows of `table` with these ids ("id" and `nameColumn`), by id. A lookup
// that fails is written as `failureLine` and the error and gives none: the rows stay unnamed.
QCoro::Task<QHash<QString, QString>> namesById(
    QString table, QString nameColumn, QString centerId, QStringList ids, QString failureLine)
{
    // The parameters are taken by value because a reference could dangle if the caller's argument
    // ended while this coroutine was suspended.
    QHash<QString, QString> names;
    if (ids.isEmpty())
        co_return names;
    try {
        // The centre is filtered as well as the ids, so an id belonging to another centre finds no
        // name.
        const QJsonArray rows = co_await rowsWhereIn(
            from(table).select(QStringLiteral("id, ") + nameColumn).eq(QStringLiteral("center_id"), centerId),
            QStringLiteral("id"), ids);
        for (const QJsonValue &row : rows) {
            const QJsonObject object = row.toObject();
            names.insert(textOf(object.value(QStringLiteral("id"))), textOf(object.value(nameColumn)));
        }
    } catch (...) {
        Console::print(failureLine + currentError());
    }
    co_return names;
}

} // namespace

QCoro::Task<QList<ScheduleSession>> ScheduleRemoteSource::getSessions()
{
    // Taken outside the try, so a missing centre reaches the caller without being logged here as a
    // query error.
    const QString centerId = CenterScope::require(QStringLiteral("Center ID غير موجود"));
    try {
        const QJsonArray rows = co_await from(schedules)
                                    .select(listColumns)
                                    .eq(QStringLiteral("center_id"), centerId)
                                    .isNull(QStringLiteral("deleted_at"))
                                    .rows();

        QStringList courseIds;
        // Collects each course once: rows with c1, c2, c1 and null give the ids c1 and c2.
        for (const QJsonValue &row : rows) {
            const QJsonValue courseId = row.toObject().value(QStringLiteral("course_id"));
            if (courseId.isString() && !courseIds.contains(courseId.toString()))
                courseIds.append(courseId.toString());
        }
        const QHash<QString, QString> courseNames
            = co_await namesById(QStringLiteral("courses"), QStringLiteral("name"), centerId, courseIds,
                QStringLiteral("⚠️ [ScheduleRemote] Failed to fetch course names: "));

        QList<ScheduleSession> sessions;
        sessions.reserve(rows.size());
        for (const QJsonValue &value : rows) {
            QJsonObject row = value.toObject();
            // A slot without a group gives an empty object here, whose "deleted_at" is undefined,
            // so the slot is kept. Only a group that carries a deletion time takes its slots out
            // of the list.
            const QJsonObject group = row.value(QStringLiteral("groups")).toObject();
            const QJsonValue groupDeletedAt = group.value(QStringLiteral("deleted_at"));
            if (!groupDeletedAt.isNull() && !groupDeletedAt.isUndefined())
                continue;
            // The names are written into the row as flat keys before it is mapped. If the course
            // lookup failed, the subject name is empty but the slot is still listed.
            row.insert(QStringLiteral("subject_name"),
                courseNames.value(textOf(row.value(QStringLiteral("course_id")))));
            row.insert(QStringLiteral("room_name"),
                textOf(row.value(QStringLiteral("classrooms")).toObject().value(QStringLiteral("name"))));
            row.insert(QStringLiteral("group_name"), textOf(group.value(QStringLiteral("group_name"))));
            sessions.append(ScheduleMapper::fromSupabase(row));
        }
        co_return sessions;
    } catch (...) {
        Console::print(QStringLiteral("❌ [ScheduleRemote] Error: ") + currentError());
        throw;
    }
}

QCoro::Task<ScheduleSession> ScheduleRemoteSource::addSession(ScheduleSession session)
{
    const QString centerId = CenterScope::require(QStringLiteral("Center ID غير موجود"));
    try {
        QJsonObject row = ScheduleMapper::toSupabase(session, centerId).toObject();
        // A slot without an id is inserted as the mapper built it, instead of sending an empty
        // text as its id.
        if (!session.id.isEmpty())
            row.insert(QStringLiteral("id"), session.id);
        // An insert gives back no row unless a select follows it. The result is mapped from the
        // stored row, so it includes values the backend filled in.
        const QJsonObject stored = co_await from(schedules).insert(row).select(QStringLiteral("*")).single();
        co_return ScheduleMapper::fromSupabase(stored);
    } catch (...) {
        Console::print(QStringLiteral("❌ [ScheduleRemote] Add Error: ") + currentError());
        throw;
    }
}

QCoro::Task<bool> ScheduleRemoteSource::updateSession(ScheduleSession session, QStringList keptColumns)
{
    const QString centerId = CenterScope::require();
    bool matched = false;
    try {
        QJsonObject changes = ScheduleMapper::toSupabase(session, centerId).toObject();
        // A column missing from the update keeps its stored value, whereas one sent as null would
        // overwrite it. That is why the kept columns are removed and not blanked.
        for (const QString &column : std::as_const(keptColumns))
            changes.remove(column);
        // An update that matches no row is not an error in PostgREST. Asking for the ids back
        // shows whether the slot existed: an empty array means it did not.
        const QJsonArray rows = co_await from(schedules)
                                    .update(changes)
                                    .eq(QStringLiteral("id"), session.id)
                                    .eq(QStringLiteral("center_id"), centerId)
                                    .select(QStringLiteral("id"))
                                    .rows();
        matched = !rows.isEmpty();
    } catch (...) {
        Console::print(QStringLiteral("❌ [ScheduleRemote] Update Error: ") + currentError());
        throw;
    }
    if (!matched || !session.groupId || session.groupId->isEmpty())
        co_return matched;
    // The change is already stored at this point, so the notice has its own try. Letting its
    // failure out would make a finished update look failed to the caller.
    try {
        const QJsonObject params = notice(*session.groupId, QStringLiteral("📅 تحديث في موعد الحصة"),
            QStringLiteral("تم تحديث موعد الحصة. يرجى التحقق من الجدول."), centerId);
        co_await BackendRequests::rpc(notifyProcedure, params).execute();
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [ScheduleRemote] Update Notification failed: ") + currentError());
    }
    co_return matched;
}

QCoro::Task<> ScheduleRemoteSource::deleteSession(QString id)
{
    const QString centerId = CenterScope::require();
    // What the students are told needs the row as it was; without it the slot is still deleted.
    std::optional<QJsonObject> before;
    try {
        before = co_await from(schedules)
                     .select(QStringLiteral("group_id, center_id, courses(name)"))
                     .eq(QStringLiteral("id"), id)
                     .eq(QStringLiteral("center_id"), centerId)
                     .maybeSingle();
    } catch (...) {
    }
    try {
        // PostgREST does not treat a delete that matches nothing as an error, so deleting a slot
        // that is already gone also ends normally.
        co_await from(schedules)
            .deleteRows()
            .eq(QStringLiteral("id"), id)
            .eq(QStringLiteral("center_id"), centerId)
            .execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [ScheduleRemote] Delete Error: ") + currentError());
        throw;
    }
    // Empty when the earlier read failed or found no such slot; in both cases there is no group to
    // notify.
    if (!before)
        co_return;
    const QString groupId = textOf(before->value(QStringLiteral("group_id")));
    const QString rowCenterId = textOf(before->value(QStringLiteral("center_id")));
    if (groupId.isEmpty() || rowCenterId.isEmpty())
        co_return;
    QString courseName
        = textOf(before->value(QStringLiteral("courses")).toObject().value(QStringLiteral("name")));
    // A general word takes the place of a missing course name, so the notice still reads as a full
    // sentence.
    if (courseName.isEmpty())
        courseName = QStringLiteral("المادة");
    try {
        const QJsonObject params = notice(groupId, QStringLiteral("🚨 حصة ملغاة"),
            QStringLiteral("تم إلغاء حصة ") + courseName + QStringLiteral(" من جانب الأستاذ."), rowCenterId);
        co_await BackendRequests::rpc(notifyProcedure, params).execute();
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [ScheduleRemote] Delete Notification failed: ") + currentError());
    }
}

QCoro::Task<QList<Room>> ScheduleRemoteSource::getRooms()
{
    const QString centerId = CenterScope::require();
    try {
        // The false asks for nulls last; PostgreSQL would otherwise put them first in a descending
        // order.
        const QJsonArray rows = co_await from(QStringLiteral("classrooms"))
                                    .select()
                                    .eq(QStringLiteral("center_id"), centerId)
                                    .order(QStringLiteral("name"), Qt::DescendingOrder, false)
                                    .rows();
        QList<Room> rooms;
        rooms.reserve(rows.size());
        for (const QJsonValue &row : rows)
            rooms.append(Room::fromJson(row.toObject()));
        co_return rooms;
    } catch (...) {
        Console::print(QStringLiteral("❌ [ScheduleRemote] Get Rooms Error: ") + currentError());
        throw;
    }
}

QCoro::Task<QList<ScheduleSession>> ScheduleRemoteSource::checkScheduleConflict(
    qint64 dayOfWeek, QString startTime, QString endTime)
{
    // Uses the optional centre and not require, so that having no centre gives an empty answer
    // instead of an exception.
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    if (!centerId)
        co_return {};
    try {
        // Both times are parsed before the request, so an unreadable one goes to the catch without
        // a query being sent.
        const int start = minutesOf(startTime);
        const int end = minutesOf(endTime);
        // The backend narrows the slots by day and status; the overlap in time is worked out below
        // in minutes.
        const QJsonArray rows = co_await from(schedules)
                                    .select()
                                    .eq(QStringLiteral("center_id"), *centerId)
                                    .eq(QStringLiteral("day_of_week"), WeekDays::toBackend(dayOfWeek))
                                    .isNull(QStringLiteral("deleted_at"))
                                    .neq(QStringLiteral("status"), QStringLiteral("cancelled"))
                                    .rows();
        QList<ScheduleSession> overlapping;
        for (const QJsonValue &row : rows) {
            const ScheduleSession slot = ScheduleMapper::fromSupabase(row.toObject());
            // For 10:00 to 11:00, start is 600 and end 660. A slot from 10:30 to 11:30 overlaps,
            // as 630 < 660 and 690 > 600. One from 11:00 to 12:00 does not, as 660 < 660 is false.
            if (minutesOf(slot.startTime) < end && minutesOf(slot.endTime) > start)
                overlapping.append(slot);
        }
        // With their groups' names, so that a clash can name the group holding the room; a failed
        // lookup leaves them unnamed and the clash stands.
        QStringList groupIds;
        // std::as_const keeps the loop from detaching the shared list. The later loop that sets
        // the names needs write access and goes without it.
        for (const ScheduleSession &slot : std::as_const(overlapping)) {
            if (slot.groupId && !slot.groupId->isEmpty() && !groupIds.contains(*slot.groupId))
                groupIds.append(*slot.groupId);
        }
        const QHash<QString, QString> groupNames
            = co_await namesById(QStringLiteral("groups"), QStringLiteral("group_name"), *centerId, groupIds,
                QStringLiteral("⚠️ [ScheduleRemote] Failed to fetch group names: "));
        for (ScheduleSession &slot : overlapping) {
            // Without the contains check, a failed lookup would overwrite the slot's group name
            // with an empty one.
            if (slot.groupId && groupNames.contains(*slot.groupId))
                slot.groupName = groupNames.value(*slot.groupId);
        }
        co_return overlapping;
    } catch (...) {
        // Callers must read an empty list as no clash found, which also covers a check that could
        // not be completed; the log line is the only sign of such a failure.
        Console::print(QStringLiteral("⚠️ [checkScheduleConflict] Error: ") + currentError());
        co_return {};
    }
}
