#pragma once

#include <QFile>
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
#include "features/subjects/data/subjects_local_source.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "shared/models/models.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/ids_of.h"
#include "support/qt_printers.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

inline void PrintTo(const Subject &subject, std::ostream *out)
{
    *out << QJsonDocument(SubjectsLocalSource::_subjectToMap(subject).toObject())
                .toJson(QJsonDocument::Compact)
                .toStdString();
}

// The real backend client against the fake backend, signed in as the owner of centre "c1" (by the
// user's metadata; nothing saved on this machine); the courses with their student and teacher
// links; a real database file and a sync engine registered in the service locator; the test clock.
class SubjectsDataTest : public ::testing::Test
{
public:
    static constexpr const char *centerId = "c1";

    SubjectsDataTest()
    {
        for (const char *name : { "courses", "student_courses", "teacher_courses", "centers" })
            fake.table(name);
        fake.addForeignKey("student_courses", "course_id", "courses");
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        fake.table("centers").insert(
            QJsonObject { { "id", centerId }, { "is_active", true }, { "approval_status", "approved" } });
        fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerId } });
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));

        database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/subjects.sqlite");
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
    }

    static void setOnline(bool online) { TestEnvironment::setOnline(online); }
    QStringList linesStartingWith(const QString &prefix) const { return console.linesStartingWith(prefix); }
    template<typename T> static QStringList idsOf(const QList<T> &records) { return ::idsOf(records); }

    // The signed-in user's teacher record, as the sign-in saves it.
    static void saveTeacherId(const QString &teacherId)
    {
        KeyValueStore::instance().setString(QStringLiteral("current_teacher_id"), teacherId);
    }

    // A database whose file cannot be opened: any read or write of it throws.
    static std::shared_ptr<AppDatabase> unopenableDatabase()
    {
        // Its folder would have to be where a plain file is.
        QFile blocker(TestEnvironment::tempPath() + "/not-a-folder");
        blocker.open(QIODevice::WriteOnly);
        return std::make_shared<AppDatabase>(blocker.fileName() + "/subjects.sqlite");
    }

    QJsonObject addBackendCourse(
        const QString &id, const QString &name, const QString &center = centerId, QJsonObject row = {})
    {
        row.insert("id", id);
        row.insert("name", name);
        row.insert("center_id", center);
        if (!row.contains("fee"))
            row.insert("fee", 300);
        return fake.table("courses").insert(row);
    }

    static Subject subject(const QString &id, const QString &name = "رياضيات", double fee = 250)
    {
        Subject s;
        s.id = id;
        s.name = name;
        s.fee = fee;
        return s;
    }

    std::optional<Subject> cached(const QString &id) const
    {
        for (const Subject &s : SubjectsLocalSource().getSubjects()) {
            if (s.id == id)
                return s;
        }
        return std::nullopt;
    }

    std::optional<SubjectData> localRow(const QString &id) const
    {
        return database->subjects().selectOneOrNone(Subjects::id.equals(id));
    }

    QList<SyncOperation> queued() const { return sync->queue().operations(); }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    ConsoleCapture console;
};
