#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

// The weekly timetable's gateway to the backend table "schedules": the centre's slots with their
// subject, room and group names, slot writes (a group's students are told of a change), the centre's
// classrooms and the overlap query. Every read and write is scoped to the current centre
// (CenterScope). Holds no state; the repository and the sync engine each make their own. Failures
// keep their kind (isTransientFailure), so a caller tells a refusal from a failure on the way.
class ScheduleRemoteSource final
{
public:
    // The centre's slots, cancelled ones included; withdrawn rows and slots of withdrawn groups are
    // left out. Fails with "Center ID غير موجود" without a centre.
    QCoro::Task<QList<ScheduleSession>> getSessions();
    // Inserts the slot (under its id when it has one) and gives the stored row, which carries no
    // names. Fails with "Center ID غير موجود" without a centre.
    QCoro::Task<ScheduleSession> addSession(ScheduleSession session);
    // Writes the centre's slot of that id, all but the backend columns named in `keptColumns`
    // ("teacher_id", "grade_level"), which stay as the backend has them; gives whether the backend
    // had the slot. A changed slot in a group tells the group's students (a failed notice is only
    // logged). Fails with "Center ID not found" without a centre.
    QCoro::Task<bool> updateSession(ScheduleSession session, QStringList keptColumns = {});
    // Deletes the centre's slot; the students of its group are told with the subject's name.
    // Fails with "Center ID not found" without a centre.
    QCoro::Task<> deleteSession(QString id);
    // The centre's classrooms by name, descending, nameless ones last. Fails with
    // "Center ID not found" without a centre.
    QCoro::Task<QList<Room>> getRooms();
    // The centre's slots on that day (0 Saturday ... 6 Friday) that are not cancelled and overlap
    // start..end (strictly: touching slots do not), each with its group's name when that can be
    // read. Never fails: any failure gives [].
    QCoro::Task<QList<ScheduleSession>> checkScheduleConflict(
        qint64 dayOfWeek, QString startTime, QString endTime);
};
