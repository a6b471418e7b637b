/*
 * Lets attendance tests drive the repository, the local database and the sync engine together
 * against one fake backend in the same process. The constructor prepares the backend's tables and
 * procedures, signs the owner in, registers the database and the sync engine, and goes offline as
 * its last step, because the sign-in needs the backend. A test then acts through the repository
 * and compares three places: the local rows, the queued operations and the backend's own table.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "features/attendance/data/attendance_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "shared/models/models.h"
#include "support/await.h"
#include "support/fake_attendance.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

// The real backend client against the fake backend, signed in as the owner of centre "c1"; a real
// database file and a sync engine in the service locator; offline; the test clock (Thursday 15 January
// 2026, 10:00). The backend's `attendance` keeps `date` as a calendar day, as its SQL column does,
// and embeds students, lessons and groups; the five session procedures answer as set below and
// record their calls.
class AttendanceDataTest : public ::testing::Test
{
public:
    static constexpr const char *centerId = "c1";

    // A derived fixture can pass another SlotColumn to run the same setup against a differently
    // declared attendance table.
    explicit AttendanceDataTest(
        FakeAttendance::SlotColumn slot = FakeAttendance::SlotColumn::filledFromSession)
    {
        // The returned tables are dropped: the calls are made for their effect on the backend,
        // ahead of the keys below that refer to these names.
        for (const char *name : { "attendance", "students", "lessons", "subjects", "groups", "courses",
                 "center_settings", "attendance_sessions", "student_group_enrollments" })
            fake.table(name);
        FakeAttendance::declareTable(fake, slot);
        // Foreign keys are what let a read embed the related row, here a group's course and an
        // enrolment's student.
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("student_group_enrollments", "student_id", "students");

        // Records the call before answering, and reads startReply at that moment, so a test can
        // replace the answer at any time before it starts a session.
        fake.registerProcedure("start_attendance_session", [this](const FakeCall &call) -> FakeReply {
            procedureCalls.append({ "start_attendance_session", call.params });
            return startReply;
        });
        fake.registerProcedure("get_attendance_session_status", [this](const FakeCall &call) -> FakeReply {
            procedureCalls.append({ "get_attendance_session_status", call.params });
            return QJsonObject { { "status", "active" }, { "present_count", 3 } };
        });
        fake.registerProcedure("end_attendance_session", [this](const FakeCall &call) -> FakeReply {
            procedureCalls.append({ "end_attendance_session", call.params });
            return FakeReply::empty();
        });
        // Puts the session's id into the text, so a test can tell whose code it got: "live1" gives
        // "SESSION:live1:signed".
        fake.registerProcedure("generate_session_qr", [this](const FakeCall &call) -> FakeReply {
            procedureCalls.append({ "generate_session_qr", call.params });
            return QString("SESSION:%1:signed").arg(call.params.value("p_session_id").toString());
        });
        fake.registerProcedure("generate_universal_qr", [this](const FakeCall &call) -> FakeReply {
            procedureCalls.append({ "generate_universal_qr", call.params });
            return "UNIVERSAL:SERVER";
        });

        // Set before the sign-in, since that is when the token is issued. 365 days are 31,536,000
        // seconds, so a test may move the clock by months without the session expiring.
        fake.setAccessTokenLifetime(365LL * 24 * 3600);
        ownerId = fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerId } });
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));

        database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/attendance.sqlite");
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        // The engine is built on a reference to the database, so the database has to be made first
        // and must outlive it.
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        // The sign-in's answers made the monitor see the backend; tests start offline.
        TestEnvironment::setOnline(false);
    }

    // With the default hour, at(15) is the test clock's own starting moment, and at(14) is the day
    // before it.
    static QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2026, 1, day), QTime(hour, 0)); }

    // Builds the record in memory and stores nothing. mark("a1", "s1", at(15)) is a present mark
    // of student s1 in slot1.
    static AttendanceRecord mark(const QString &id, const QString &studentId, const QDateTime &date,
        AttendanceStatus status = AttendanceStatus::present, const QString &sessionId = "slot1")
    {
        AttendanceRecord r;
        r.id = id;
        r.studentId = studentId;
        r.studentName = "طالب " + studentId;
        r.sessionId = sessionId;
        r.date = date;
        r.status = status;
        return r;
    }

    QList<SyncOperation> queued() const { return sync->queue().operations(); }
    QList<AttendanceData> localRows() const { return database->attendance().select(); }
    // Reads the fake's table directly, so it shows what has really arrived there, even while the
    // program is offline.
    QStringList backendIds()
    {
        QStringList ids;
        for (const QJsonObject &row : fake.table("attendance").rowList())
            ids << row.value("id").toString();
        return ids;
    }

    // Stays the first member: those after it are then built under the test clock and destroyed
    // before it is lifted.
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    QString ownerId;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    // What start_attendance_session answers.
    FakeReply startReply = QJsonObject { { "id", "live1" }, { "status", "active" } };
    // Holds the calls in order of arrival, each with the parameters as sent.
    QList<QPair<QString, QJsonObject>> procedureCalls;
    ConsoleCapture console;
    // Like the repository, it is built before the constructor's body runs, when the locator does
    // not yet hold this test's database and sync engine.
    AttendanceLocalSource local;
    AttendanceRepository repository { NetworkMonitor::instance() };
};
