/*
 * Fills the fake backend with the least data that lets a teacher sign in and reach the shell as an
 * administrator. The user is created first because the centre's row refers to the new id.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "support/fake_backend.h"

// An independent teacher who administers an approved centre: what the program needs to sign in
// and reach the shell.
inline const QString approvedCentreEmail = QStringLiteral("teacher@center.test");
inline const QString approvedCentrePassword = QStringLiteral("secret1");

// Gives the teacher's user id.
inline QString seedApprovedCentre(FakeBackend &fake)
{
    const QString userId = fake.createUser(approvedCentreEmail, approvedCentrePassword,
        QJsonObject { { "full_name", "سارة أحمد" }, { "role", "center_admin" } });
    // Approved, active and tied to the user by id, so the account counts as this centre's
    // administrator.
    fake.table("centers").insert(QJsonObject { { "id", "c-1" }, { "name", "مركز النور" },
        { "admin_user_id", userId }, { "approval_status", "approved" }, { "is_active", true } });
    // No rows are inserted here; the tables are only named.
    for (const char *table : { "teacher_enrollments", "student_enrollments", "courses", "users", "teachers" })
        fake.table(table);
    // Agrees with the role in the user's metadata, so both sources say center_admin.
    fake.registerProcedure(
        "get_my_role", [](const FakeCall &) { return FakeReply(QJsonValue("center_admin")); });
    fake.registerProcedure(
        "get_my_permissions", [](const FakeCall &) { return FakeReply(QJsonArray { "all" }); });
    fake.registerProcedure(
        "get_unread_notifications_count", [](const FakeCall &) { return FakeReply(QJsonValue(0)); });
    return userId;
}
