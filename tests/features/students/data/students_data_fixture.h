/*
 * Shared ground for the tests of the students data layer. The constructor prepares the fake
 * backend's tables, adds one approved centre, signs its owner in and then registers a database and
 * sync service. Tests add rows through the helpers, call a data source, and judge it by the
 * backend's rows and requests, the captured console and the calls the enroller recorded.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "features/students/data/students_remote_source.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/fake_students_roster.h"
#include "support/ids_of.h"
#include "support/qt_printers.h"
#include "support/recording_group_enroller.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

// The real backend client against the fake backend, signed in as the owner of centre "c1"; a real
// database file and a sync engine registered in the service locator; the test clock.
class StudentsDataTest : public ::testing::Test
{
public:
    static constexpr const char *centerId = "c1";

    StudentsDataTest()
    {
        for (const char *name : { "students", "student_enrollments", "users", "student_courses", "courses",
                 "groups", "student_group_enrollments", "centers" })
            fake.table(name);
        fake.addForeignKey("student_courses", "course_id", "courses");
        fake.addForeignKey("student_group_enrollments", "group_id", "groups");
        int code = 0;
        // The lambda holds its own copy of code and raises it on each call, so the values run
        // INV-1, INV-2 and so on.
        fake.table("student_enrollments").setDefault("invitation_code", [code]() mutable {
            return QJsonValue(QStringLiteral("INV-%1").arg(++code));
        });
        // This copy of code also starts at 0, since the lambda above raises just its own: the
        // first parent code is PAR-1, whatever number the student codes have reached.
        fake.table("student_enrollments").setDefault("parent_invitation_code", [code]() mutable {
            return QJsonValue(QStringLiteral("PAR-%1").arg(++code));
        });
        fake.table("centers").insert(
            QJsonObject { { "id", centerId }, { "is_active", true }, { "approval_status", "approved" } });
        ownerId = fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerId } });
        // The session gives the data sources their centre. Tests call signOut to reach the paths
        // that run without one.
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));

        database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/students.sqlite");
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        // The sync service is built from the database, so the database has to be created first.
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
    }

    static void setOnline(bool online) { TestEnvironment::setOnline(online); }
    QStringList linesStartingWith(const QString &prefix) const { return console.linesStartingWith(prefix); }
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which would call itself without end.
    template<typename T> static QStringList idsOf(const QList<T> &records) { return ::idsOf(records); }

    // A student of the backend: its students row and its enrolment in `center`.
    void addBackendStudent(const QString &id, const QString &name, const QString &center = centerId,
        QJsonObject enrollment = {}, QJsonObject row = {})
    {
        // The two objects carry further fields for the enrolment and the students row
        // respectively. Tests may add the same id twice under different centres to check that
        // reads are scoped.
        FakeStudentsRoster::addStudent(fake, id, name, center, std::move(enrollment), std::move(row));
    }

    // get_students_roster as the backend runs it: the centre's enrolled students, page by page.
    void registerRoster() { FakeStudentsRoster::registerProcedure(fake, rosterCalls); }

    // Lets tests compare stored times with clock->now() exactly.
    ScopedTestClock clock;
    FakeBackend fake;
    // Built from fake, so it has to stay declared after it.
    FakeBackendClient backend { fake };
    QString ownerId;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    // Shared with the remote source under test, so a test can set a refusal here and read the
    // recorded calls afterwards.
    std::shared_ptr<RecordingGroupEnroller> enroller = std::make_shared<RecordingGroupEnroller>();
    // Stays empty until registerRoster is called, since that procedure is what fills it, with the
    // parameters of each roster call.
    QList<QJsonObject> rosterCalls;
    ConsoleCapture console;
};
