#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

#include "core/database/sessions_table.h"
#include "core/error/app_exceptions.h"
#include "features/subjects/data/subjects_data_fixture.h"
#include "shared/models/schedule_models.h"

inline void PrintTo(const ScheduleSession &session, std::ostream *out)
{
    *out << QJsonDocument(session.toJson().toObject()).toJson(QJsonDocument::Compact).toStdString();
}

// The subjects' data fixture (the real client against the fake backend, signed in as the owner of
// centre "c1" by the user's metadata, a real database file, a sync engine, the test clock) with the
// timetable's tables and relations: a slot embeds its course, classroom and group. The group notice
// procedure keeps its calls in `notices`. Offline until a test says otherwise.
class ScheduleDataTest : public SubjectsDataTest
{
public:
    ScheduleDataTest()
    {
        for (const char *name : { "schedules", "classrooms", "groups" })
            fake.table(name);
        fake.addForeignKey("schedules", "course_id", "courses");
        fake.addForeignKey("schedules", "classroom_id", "classrooms");
        fake.addForeignKey("schedules", "group_id", "groups");
        fake.registerProcedure("notify_group_schedule_change", [this](const FakeCall &call) {
            notices.append(call.params);
            return FakeReply();
        });
    }

    // Chooses the centre on this machine, as the centre picker does.
    static void selectCenter(const QString &id)
    {
        KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), id);
    }

    // A backend row of "schedules" for centre c1 on day 2 ("monday"), 10:00-11:00; `row` adds to or
    // replaces its columns.
    QJsonObject addBackendSlot(const QString &id, const QJsonObject &row = {})
    {
        QJsonObject slotRow { { "id", id }, { "center_id", centerId }, { "course_id", "math" },
            { "day_of_week", "monday" }, { "start_time", "10:00:00" }, { "end_time", "11:00:00" },
            { "status", "scheduled" } };
        for (auto it = row.begin(); it != row.end(); ++it)
            slotRow.insert(it.key(), it.value());
        return fake.table("schedules").insert(slotRow);
    }

    static ScheduleSession slot(const QString &id, const QString &start = "10:00",
        const QString &end = "11:00", const QString &room = "R", qint64 day = 2)
    {
        ScheduleSession s;
        s.id = id;
        s.subjectId = "math";
        s.subjectName = "Math";
        s.roomId = room;
        s.roomName = "Room " + room;
        s.dayOfWeek = day;
        s.startTime = start;
        s.endTime = end;
        return s;
    }

    using SubjectsDataTest::idsOf;
    static QStringList idsOf(const QList<ScheduleSession> &sessions)
    {
        QStringList ids;
        for (const ScheduleSession &s : sessions)
            ids.append(s.id);
        return ids;
    }

    std::optional<Session> localRow(const QString &id) const
    {
        return database->sessions().selectOneOrNone(Sessions::id.equals(id));
    }

    static QString textOf(std::exception_ptr failure)
    {
        return failure ? errorText(failure) : QStringLiteral("<no failure>");
    }

    QList<QJsonObject> notices;
};
