#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/database/app_database.h"
#include "core/monitoring/app_logger.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/clock.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/real_time_limit.h"
#include "support/test_environment.h"

// "info: ...": a log entry as the tests compare them.
inline QString logLine(LogType type, const QString &message)
{
    return logTypeName(type) + QStringLiteral(": ") + message;
}

// The real backend client against the fake backend, a real database file in the test's folder
// registered as the local database, and the test clock.
class AuthTest : public ::testing::Test
{
public:
    static constexpr const char *password = "secret1";

    AuthTest()
    {
        for (const QString table :
            { "users", "centers", "student_enrollments", "teachers", "teacher_enrollments" })
            fake.table(table);
        fake.addForeignKey(
            QStringLiteral("student_enrollments"), QStringLiteral("center_id"), QStringLiteral("centers"));
        database
            = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/auth.sqlite"));
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    }

    // A confirmed account of the authentication service.
    QString addAccount(const QString &email, const QJsonObject &metadata = {}, bool confirmed = true)
    {
        return fake.createUser(email, QString::fromLatin1(password), metadata, {}, confirmed);
    }

    // The user's profile row in the backend table users.
    void addProfile(const QString &userId, const QString &email, QJsonObject columns = {})
    {
        columns.insert(QStringLiteral("id"), userId);
        columns.insert(QStringLiteral("email"), email);
        if (!columns.contains(QStringLiteral("full_name")))
            columns.insert(QStringLiteral("full_name"), QStringLiteral("سارة أحمد"));
        fake.table(QStringLiteral("users")).insert(columns);
    }

    // A centre row; is_active is left out when none.
    void addCenter(const QString &centerId, const QString &adminUserId, std::optional<bool> isActive = true)
    {
        QJsonObject row { { QStringLiteral("id"), centerId },
            { QStringLiteral("name"), QStringLiteral("مركز النور") },
            { QStringLiteral("admin_user_id"), adminUserId } };
        if (isActive)
            row.insert(QStringLiteral("is_active"), *isActive);
        fake.table(QStringLiteral("centers")).insert(row);
    }

    // One student in the local database, so a test can see whether it was wiped.
    void addLocalStudent(const QString &id = QStringLiteral("st1"))
    {
        StudentsCompanion student;
        student.id = id;
        student.centerId = QStringLiteral("c1");
        student.name = QStringLiteral("منى");
        student.phone = QStringLiteral("01000000000");
        student.stage = QStringLiteral("grade 1");
        student.status = QStringLiteral("active");
        database->students().insert(student);
    }

    qint64 localStudentCount() { return database->students().count(); }

    // The structured log as logLine()s, oldest first.
    static QStringList logLines()
    {
        QStringList lines;
        for (const LogEntry &entry : AppLogger::getAllLogs())
            lines << logLine(entry.type, entry.message);
        return lines;
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backendClient { fake };
    std::shared_ptr<AppDatabase> database;
};

// Moves the test clock forward by each wait that sign-up announces in its log just before it starts
// waiting ("⏳ انتظار 500 ms ..."), until `done`; the waits run on virtual time and the requests in
// between on the real event loop.
inline void advanceThroughAnnouncedWaits(TestClock &clock, const std::function<bool()> &done)
{
    const QRegularExpression waitEntry(QRegularExpression::anchoredPattern(QStringLiteral(
        "(?:info: ⏳ انتظار (\\d+) ms قبل المحاولة\\.\\.\\.|auth: 📍 الخطوة 3/11: انتظار Database Trigger \\(1\\.5 ثانية\\))")));
    qsizetype seen = 0;
    while (!done()) {
        qsizetype waits = 0;
        qint64 lastWait = 0;
        const auto announcedNewWait = [&] {
            waits = 0;
            for (const QString &line : AuthTest::logLines()) {
                const QRegularExpressionMatch match = waitEntry.match(line);
                if (match.hasMatch()) {
                    ++waits;
                    lastWait = match.captured(1).isEmpty() ? 1500 : match.captured(1).toLongLong();
                }
            }
            return waits > seen;
        };
        if (!QTest::qWaitFor([&] { return done() || announcedNewWait(); }, RealTimeLimit::of(5000)))
            throw std::runtime_error("the work neither finished nor announced a wait");
        if (done())
            return;
        seen = waits;
        clock.advance(lastWait);
    }
}
