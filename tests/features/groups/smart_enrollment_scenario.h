#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "features/students/data/students_local_source.h"
#include "support/fake_backend.h"
#include "support/fake_students_roster.h"

// The students the smart enrolment's tests offer, online and offline.
namespace SmartEnrollmentScenario {

// A student of `centerId` with a grade on its centre enrolment and a phone.
inline void addStudent(FakeBackend &fake, const QString &centerId, const QString &id, const QString &name,
    const QJsonValue &grade, const QString &phone)
{
    FakeStudentsRoster::addStudent(
        fake, id, name, centerId, { { "grade_level", grade } }, { { "phone", phone } });
}

// The candidates of a group for the first secondary grade: "Alice" (grade "1ث"), "bob" (the
// group's grade), "سارة" (no grade), "Adam" (the second secondary grade) and "Member", each with
// a phone of its own.
inline void addCandidates(FakeBackend &fake, const QString &centerId)
{
    const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");
    addStudent(fake, centerId, "alice", "Alice", QStringLiteral("1ث"), "01001110000");
    addStudent(fake, centerId, "bob", "bob", firstSecondary, "01002220000");
    addStudent(fake, centerId, "sara", QStringLiteral("سارة"), QJsonValue::Null, "01003330000");
    addStudent(fake, centerId, "adam", "Adam", QStringLiteral("الصف الثاني الثانوي"), "01004440000");
    addStudent(fake, centerId, "member", "Member", firstSecondary, "01005550000");
}

// The cached roster in this order: "Zed" (0111), "أمل" (0122) and "Member" (no phone).
inline void saveOfflineRoster()
{
    const auto student = [](const QString &id, const QString &name, const QString &phone) {
        Student s;
        s.id = id;
        s.name = name;
        s.phone = phone;
        return s;
    };
    StudentsLocalSource().saveStudents({ student("zed", "Zed", "0111"),
        student("amal", QStringLiteral("أمل"), "0122"), student("member", "Member", {}) });
}

} // namespace SmartEnrollmentScenario
