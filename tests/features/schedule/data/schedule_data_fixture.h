#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/qt_printers.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

inline void PrintTo(const ScheduleSession &session, std::ostream *out)
{
    *out << QJsonDocument(session.toJson().toObject()).toJson(QJsonDocument::Compact).toStdString();
}

// The real backend client against the fake backend, signed in as the owner of centre "c1" (by the
// user's metadata); the timetable's tables with their relations and the group notice procedure
// (its calls are kept in `notices`); a real database file and a sync engine registered in the
// service locator; the test clock. Offline until a test says otherwise.
class ScheduleDataTest : public ::testing::Test
{
public:
    static constexpr const char *centerId = "c1";

    ScheduleDataTest()
    {
        qputenv("KESTROVA_SUPABASE_URL", fake.url().toUtf8());
        qputenv("KESTROVA_SUPABASE_ANON_KEY", fake.anonKey().toUtf8());
        for (const char *name : {"schedules", "courses", "classrooms", "groups", "centers"})
            fake.table(name);
        fake.addForeignKey("schedules", "course_id", "courses");
        fake.addForeignKey("schedules", "classroom_id", "classrooms");
        fake.addForeignKey("schedules", "group_id", "groups");
        fake.registerProcedure("notify_group_schedule_change", [this](const FakeCall &call) {
            notices.append(call.params);
            return FakeReply();
        });
        fake.table("centers").insert(QJsonObject{{"id", centerId}, {"is_active", true}, {"approval_status", "approved"}});
        fake.createUser("owner@center.test", "secret1", QJsonObject{{"center_id", centerId}});
        await(SupabaseClientManager::initialize());
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));

        database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/schedule.sqlite");
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
    }

    ~ScheduleDataTest() override
    {
        qunsetenv("KESTROVA_SUPABASE_URL");
        qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
    }

    static void setOnline(bool online)
    {
        if (online)
            TestEnvironment::hostLookup().answerOnline();
        else
            TestEnvironment::hostLookup().failWithSocketError();
        await(NetworkMonitor::instance().checkConnection());
    }

    // Chooses the centre on this machine, as the centre picker does.
    static void selectCenter(const QString &id)
    {
        KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), id);
    }

    // A backend row of "schedules" for centre c1 on day 2 ("monday"), 10:00-11:00.
    QJsonObject addBackendSlot(const QString &id, QJsonObject row = {})
    {
        row.insert("id", id);
        for (const auto &[key, value] : std::initializer_list<std::pair<const char *, QJsonValue>>{
                 {"center_id", centerId},
                 {"course_id", "math"},
                 {"day_of_week", "monday"},
                 {"start_time", "10:00:00"},
                 {"end_time", "11:00:00"},
                 {"status", "scheduled"}}) {
            if (!row.contains(key))
                row.insert(key, value);
        }
        return fake.table("schedules").insert(row);
    }

    static ScheduleSession slot(const QString &id, const QString &start = "10:00", const QString &end = "11:00",
                                const QString &room = "R", qint64 day = 2)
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

    QList<SyncOperation> queued() const { return sync->queue().operations(); }

    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : console.lines()) {
            if (line.startsWith(prefix))
                found.append(line);
        }
        return found;
    }

    template<typename T>
    static std::exception_ptr failureOf(QCoro::Task<T> task)
    {
        try {
            await(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    static QString textOf(std::exception_ptr failure)
    {
        if (!failure)
            return QStringLiteral("<no failure>");
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

    ScopedTestClock clock;
    FakeBackend fake;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    ConsoleCapture console;
    QList<QJsonObject> notices;
};
