#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "features/students/domain/added_student.h"
#include "features/students/domain/invitation_codes.h"
#include "features/students/domain/placement_entry.h"
#include "features/students/domain/student_course.h"
#include "features/students/domain/student_edit.h"
#include "shared/models/models.h"

class GroupEnroller;

// Which part of the roster a read asks for. Without page and limit: the whole roster.
struct StudentsQuery
{
    std::optional<int> page {};
    std::optional<int> limit {};
    std::optional<QString> searchQuery {};
    // A StudentStatus name.
    std::optional<QString> status {};
    std::optional<QString> gradeLevel {};

    bool isPaged() const { return page || limit; }
};

// The students area's gateway to the backend. Every read and write is scoped to the current
// centre (CenterScope). Holds no state; the repository and the sync engine each make their own.
// Failures of the writes keep their kind (isTransientFailure) under the texts given below.
class StudentsRemoteSource final
{
public:
    // `enroller` places students into groups; none: the one registered in the service locator,
    // looked up when a placement runs.
    explicit StudentsRemoteSource(std::shared_ptr<GroupEnroller> enroller = nullptr);

    // One page through get_students_roster; when the procedure fails, the three-table read,
    // filtered and sliced here. No centre: []. Fails with "فشل في جلب الطلاب: " and the cause.
    QCoro::Task<QList<Student>> getStudents(StudentsQuery query = {});
    QCoro::Task<QList<Student>> _getStudentsLegacy(QString centerId);
    // By student id or the student's user id, in this centre. Fails with "فشل في جلب الطالب: " and
    // the cause; no such student is a RecordNotFoundException.
    QCoro::Task<Student> getStudent(QString id);
    // The student of this centre whose id or student code is the scanned code; none on any failure.
    QCoro::Task<std::optional<Student>> getStudentByBarcode(QString code);
    // The ids of the student's active courses; fails only with "Center ID not found".
    QCoro::Task<QStringList> getStudentSubjectIds(QString studentId);
    // The student's active courses with each course's id, name and fee; [] on any failure.
    QCoro::Task<StudentCourses> getStudentSubjectsWithTeachers(QString studentId);
    // The student's invitation codes in this centre; none of them on any failure.
    QCoro::Task<InvitationCodes> getInvitationCodes(QString studentId);
    // "accepted" → "active", "suspended" → "suspended", "rejected" → "inactive", else "active".
    static QString _mapEnrollmentStatus(const QJsonValue &status);

    // Writes.
    // Upserts the students row and enrols the student in this centre unless already enrolled, so
    // a repeated add finishes what a failed one began. Gives the student's id and codes; fails with
    // "فشل في إضافة الطالب: " and the cause.
    QCoro::Task<AddedStudent> addStudent(Student student);
    // A student not enrolled in this centre is left alone.
    QCoro::Task<> updateStudent(Student student);
    // When the student's row last changed, as the backend keeps it (a text, or null); none when
    // the backend has no row of the student.
    QCoro::Task<std::optional<QJsonValue>> studentChangeStamp(QString studentId);
    // Writes only `fields` of the student, and only while its row still carries `stamp` (read with
    // the values the fields were weighed against; none: no row to hold to). The row's change time
    // moves on. Fails when another write came in between, so the fields are weighed again.
    QCoro::Task<> updateStudentFields(
        Student student, QList<StudentEdit::Field> fields, std::optional<QJsonValue> stamp);
    // Ends the student's enrolment in this centre only.
    QCoro::Task<> deleteStudent(QString studentId);
    // Drops the courses no longer listed, adds the new ones and places the student into a fitting
    // active group of each new course.
    QCoro::Task<PlacementReport> updateStudentSubjects(QString studentId, QStringList courseIds);
    // "accepted" for active and overdue, "suspended", "rejected" for inactive.
    static QString _enrollmentStatusOf(StudentStatus status);
    static bool _stagesMatch(
        const std::optional<QString> &studentStage, const std::optional<QString> &groupGrade);
    static int _normalizeStage(const QString &grade);
    // Never fails: a refused insert is only logged.
    QCoro::Task<> _insertStudentCoursesSafe(QList<QJsonObject> rows);
    // A month's invoice arises when the student joins a group of the course; nothing to do here.
    QCoro::Task<> _createPaymentsForNewCourses(QStringList courseIds);

private:
    QCoro::Task<QList<Student>> _readRosterPages(QString centerId, StudentsQuery query);
    QCoro::Task<PlacementEntry> _placeInGroup(QString centerId, QString studentId, QString courseId,
        QString courseName, std::optional<QString> stage);
    std::shared_ptr<GroupEnroller> enroller() const;

    std::shared_ptr<GroupEnroller> m_enroller;
};
