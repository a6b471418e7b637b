#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include "features/reports/data/reports_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"

// The real backend client against the fake backend, whose tables hold what the reports read:
// enrolments, users, students rows and the audit trail (its rows embed their user). `centre` is
// the centre chosen on this machine. The test clock stands at 15 January 2026, 10:00.
class ReportsDataTest : public ::testing::Test
{
public:
    static inline const QString centre = QStringLiteral("c1");

    ReportsDataTest()
    {
        for (const char *name : { "student_enrollments", "users", "students", "audit_logs" })
            fake.table(QString::fromLatin1(name));
        fake.addForeignKey(QStringLiteral("audit_logs"), QStringLiteral("user_id"), QStringLiteral("users"));
        selectCentre(centre);
    }

    // Chooses the centre on this machine, as the centre picker does; none forgets the choice.
    static void selectCentre(const std::optional<QString> &id)
    {
        if (id)
            KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), *id);
        else
            KeyValueStore::instance().remove(QStringLiteral("selected_center_id"));
    }

    // An accepted enrolment in `centre` of the students row `studentId` (none: no such column).
    QJsonObject enrol(const std::optional<QString> &studentId, const std::optional<QString> &userId = {},
        const QJsonObject &more = {})
    {
        QJsonObject row { { "center_id", centre }, { "status", "accepted" },
            { "enrolled_at", "2025-09-01T08:00:00Z" }, { "grade_level", "الصف الأول الثانوي" },
            { "deleted_at", QJsonValue::Null } };
        if (studentId)
            row.insert("student_id", *studentId);
        if (userId)
            row.insert("student_user_id", *userId);
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return fake.table("student_enrollments").insert(row);
    }

    void addStudentRow(const QString &id, const QString &name, const QString &phone = QStringLiteral("0100"),
        const QJsonObject &more = {})
    {
        QJsonObject row { { "id", id }, { "center_id", centre }, { "full_name", name }, { "phone", phone } };
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        fake.table("students").insert(row);
    }

    void addUser(const QJsonObject &row) { fake.table("users").insert(row); }

    // A student who has only a students row, enrolled with the given grade, status and name.
    void enrolStudent(const QString &id, const QString &name, const QString &phone = QStringLiteral("0100"),
        const QJsonObject &enrolment = {})
    {
        addStudentRow(id, name, phone);
        enrol(id, std::nullopt, enrolment);
    }

    QList<FakeRequest> readsOf(const QString &table) const
    {
        return fake.requestsTo(QStringLiteral("GET"), QStringLiteral("/rest/v1/") + table);
    }

    static QStringList namesOf(const QList<Student> &students)
    {
        QStringList names;
        for (const Student &student : students)
            names.append(student.name);
        return names;
    }

    QList<Student> report(const StudentsReportFilters &filters = {})
    {
        return await(repository.getStudentsReport(filters));
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    ConsoleCapture console;
    ReportsRepository repository;
};
