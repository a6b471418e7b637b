/*
 * Builds the shared ground on which the attendance state holders are tested. Static builders make
 * small students and groups, the setters write them through the features' local sources, and two
 * membership helpers write either to the local database or to the fake backend's table. The four
 * repositories at the end are what a derived test hands to its holder. Data has to be in place
 * before the event that reads it is added, and a test then waits with a predicate until the
 * holder's state shows the result.
 */
#pragma once

#include <QTest>

#include "features/attendance/attendance_fixture.h"
#include "features/groups/data/groups_local_source.h"
#include "features/groups/data/groups_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/schedule/data/schedule_local_source.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/students/data/students_local_source.h"
#include "features/students/data/students_repository.h"

// The attendance data setting with the neighbouring repositories the state holders read: the
// roster, the timetable and the groups come from their fresh caches, memberships from the local
// table (offline) or the backend (online).
class AttendanceHoldersTest : public AttendanceDataTest
{
public:
    static Student student(
        const QString &id, const QString &name, std::optional<QString> gradeLevel = std::nullopt)
    {
        Student s;
        s.id = id;
        s.name = name;
        // The last character of the id ends the number, so "s1" gets 01000000001.
        s.phone = "0100000000" + id.right(1);
        s.studentCode = "STD-" + id;
        s.gradeLevel = gradeLevel;
        s.createdAt = QDateTime(QDate(2025, 9, 1), QTime(9, 0));
        return s;
    }

    static Group group(const QString &id, const QString &name)
    {
        Group g;
        g.id = id;
        g.groupName = name;
        return g;
    }

    void setRoster(const QList<Student> &students) { StudentsLocalSource().saveStudents(students); }
    void setGroups(const QList<Group> &groups) { GroupsLocalSource().saveGroups(groups); }
    void setTimetable(const QList<ScheduleSession> &sessions)
    {
        ScheduleLocalSource().saveSessions(sessions);
    }

    // A membership this machine knows of (as a past read or an offline enrolment left it).
    void addLocalMember(const QString &groupId, const QString &studentId)
    {
        // The row id is built from the pair: group g1 and student s1 give "m-g1-s1".
        database->groupEnrollments().insertOrUpdate(GroupEnrollment { "m-" + groupId + "-" + studentId,
            groupId, studentId, "2026-01-02", "active", true, clock->now() });
    }

    void addBackendMember(const QString &groupId, const QString &studentId, const QString &status = "active")
    {
        // Nothing here looks for an earlier row, so a second call for the same pair adds a second
        // membership.
        fake.table("student_group_enrollments")
            .insert(QJsonObject { { "student_id", studentId }, { "group_id", groupId },
                { "center_id", centerId }, { "status", status }, { "enrollment_date", "2026-01-02" },
                { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
    }

    template<typename Predicate> static bool waitUntil(Predicate predicate, int ms = 5'000)
    {
        return QTest::qWaitFor(predicate, ms);
    }

    // These are class members so that a holder declared in a derived class is destroyed before the
    // repositories it was given.
    GroupsRepository groups { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
    PaymentRepository payments { NetworkMonitor::instance() };
};
