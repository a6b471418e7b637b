/*
 * Gives the centre provider tests a fake backend, a test clock, a console capture, and helpers
 * that seed rows, sign in and wait. The constructor registers tables and procedures; a test then
 * adds its rows and users, and startSignedInAs() leaves a stored session for a provider to start
 * from. The role and permission procedures read the fixture's fields when they are called, so
 * assigning to role or permissions changes the server's next answer.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

#include "core/providers/center_provider.h"

inline const QString centerName = "مركز النور";

// The fake backend with the centre context's tables and procedures; the test picks who signs in.
class CenterProviderTest : public ::testing::Test
{
protected:
    CenterProviderTest()
    {
        for (const char *table :
            { "centers", "teacher_enrollments", "student_enrollments", "courses", "groups" })
            fake.table(table);
        fake.addForeignKey("student_enrollments", "center_id", "centers");
        // Notes the centre id of each role request, so a test can check both which centre was
        // asked about and how often.
        fake.registerProcedure("get_my_role", [this](const FakeCall &call) -> FakeReply {
            roleAskedFor << call.params.value("p_center_id").toString();
            return role;
        });
        fake.registerProcedure(
            "get_my_permissions", [this](const FakeCall &) -> FakeReply { return permissions; });
        fake.registerProcedure(
            "get_unread_notifications_count", [](const FakeCall &) -> FakeReply { return QJsonValue(3); });
    }

    // An administrator of centre c1 (approved, billed per session) with two enrolments, one
    // active teacher and one course.
    QString addAdministrator(const QString &email = "owner@center.test")
    {
        // The user comes first, because the centre's admin_user_id needs the returned id. The
        // centre id is fixed at c1, which the rows below refer to.
        const QString id = fake.createUser(email, "secret1");
        fake.table("centers").insert(QJsonObject {
            { "id", "c1" },
            { "name", centerName },
            { "admin_user_id", id },
            { "approval_status", "approved" },
            { "is_active", true },
            { "billing_config",
                QJsonObject { { "billing_type", "per_session" }, { "sessions_per_cycle", 12 } } },
        });
        // One accepted and one pending row: a count that filtered by status would give 1 instead
        // of 2.
        fake.table("student_enrollments")
            .insert(QJsonArray {
                QJsonObject { { "center_id", "c1" }, { "status", "accepted" } },
                QJsonObject { { "center_id", "c1" }, { "status", "pending" } },
            });
        fake.table("teacher_enrollments")
            .insert(QJsonObject {
                { "center_id", "c1" }, { "employment_status", "active" }, { "teacher_user_id", "t0" } });
        fake.table("courses").insert(QJsonObject { { "center_id", "c1" } });
        return id;
    }

    // The program starts with this user's session already stored, as after an earlier sign-in.
    void startSignedInAs(const QString &email)
    {
        // The password must match the one given to createUser(), so users signed in through here
        // are created with the same literal.
        await(SupabaseClientManager::auth().signInWithPassword(email, "secret1"));
        FakeBackendClient::restart();
        // A failed ASSERT leaves only this helper; the calling test records the failure and goes
        // on.
        ASSERT_TRUE(SupabaseClientManager::currentUser().has_value());
    }
    static void setOnline(bool online) { TestEnvironment::setOnline(online); }
    // Runs the event loop for up to a limit of real time and returns false if the condition still
    // does not hold. Waiting here does not move the test clock; a time limit on that clock needs
    // advance().
    static bool waitUntil(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(condition, RealTimeLimit::of(5000));
    }
    // Matches a whole line. For lines that end in a varying error text, use printedStart().
    bool printed(const QString &line) const { return console.lines().contains(line); }
    bool printedStart(const QString &start) const
    {
        return std::any_of(console.lines().cbegin(), console.lines().cend(),
            [&](const QString &line) { return line.startsWith(start); });
    }

    // Declared first, so the test clock is in place before the backend and its client are built
    // and remains until both are destroyed.
    ScopedTestClock clock;
    FakeBackend fake;
    // Built from fake, so it has to stay below it.
    FakeBackendClient backendClient { fake };
    QJsonValue role = "owner";
    QJsonValue permissions = QJsonArray { "students.view", "payments.view" };
    QStringList roleAskedFor;
    ConsoleCapture console;
};
