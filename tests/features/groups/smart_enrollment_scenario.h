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
    FakeStudentsRoster::addStudent(fake, id, name, centerId, {{"grade_level", grade}}, {{"phone", phone}});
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
    StudentsLocalSource().saveStudents({student("zed", "Zed", "0111"), student("amal", QStringLiteral("أمل"), "0122"),
                                        student("member", "Member", {})});
}

} // namespace SmartEnrollmentScenario
