#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "features/groups/domain/group_payment_status.h"
#include "features/groups/domain/smart_enrollment_models.h"
#include "shared/data/group_enroller.h"
#include "shared/models/group_models.h"

// The filters of a group list read; each applies only when given.
struct GroupFilters
{
    std::optional<QString> courseId {};
    std::optional<GroupStatus> status {};
    std::optional<QString> gradeLevel {};

    bool isEmpty() const { return !courseId && !status && !gradeLevel; }
    bool operator==(const GroupFilters &other) const = default;
};

// What a save of a group does with its weekly slots on the backend.
enum class SlotWrite {
    // The group's slot list replaces the slot rows it has (an empty list leaves none).
    replace,
    // The slot rows stay as they are (a group rebuilt without its slots, such as from a local row).
    keep
};

// One smart enrolment search: the target group, the filter, the grade and subject to use when the
// group row names none, and the typed search text.
struct CandidateSearch
{
    QString groupId {};
    StudentFilterType filterType = StudentFilterType::all;
    std::optional<QString> filterByStage {};
    std::optional<QString> filterByCourse {};
    QString searchQuery {};
};

// The groups area's gateway to the backend: groups with their weekly slots (rows of "groups" and
// "schedules"), memberships, the smart enrolment search. Every read and write is scoped to the
// current centre (CenterScope). Holds no state; the repository, the sync engine and the students'
// placement (as the registered GroupEnroller) each use their own.
//
// Failures keep their kind (isTransientFailure): a failure on the way stays a network, time-limit
// or gateway failure; the backend's refusals and the texts below are refusals.
class GroupsRemoteSource final : public GroupEnroller
{
public:
    // Groups.
    // The centre's live groups, newest first. No centre: "Center ID غير موجود".
    QCoro::Task<QList<Group>> getGroups(GroupFilters filters = {});
    // The group with its slots, sorted by day and start time, each with its own status. A group
    // this centre does not have is a RecordNotFoundException "المجموعة غير موجودة على السيرفر".
    QCoro::Task<Group> getGroup(QString id);
    // Inserts the group (under its own id, else one the backend assigns) and all its slots in one
    // request; when the slots fail the group is removed again. A duplicate group name:
    // "اسم المجموعة مستخدم بالفعل لهذه المادة". Gives the stored group without slots.
    QCoro::Task<Group> addGroup(Group group);
    // Updates the group row; with SlotWrite::replace its slot rows are replaced in one request, and
    // put back as they were when the new ones fail. A group this centre does not have is a
    // RecordNotFoundException.
    QCoro::Task<> updateGroup(Group group, SlotWrite slotWrite = SlotWrite::replace);
    // Through the backend's safe_delete_group.
    QCoro::Task<> deleteGroup(QString id);

    // Memberships.
    // The group's active memberships, newest enrolment first; a row that cannot be read (no id, no
    // readable enrolment, creation or update time) fails the whole read.
    QCoro::Task<QList<StudentGroupEnrollment>> getGroupEnrollments(QString groupId);
    // The statuses of the student's membership rows in the group at the current centre (an empty
    // text for a row without one); none without a row. No centre: "Center ID not found".
    QCoro::Task<QStringList> membershipStatuses(QString groupId, QString studentId);
    // The id of the student's active membership row in the group at the current centre; none
    // without one. No centre: "Center ID not found".
    QCoro::Task<std::optional<QString>> activeMembershipId(QString groupId, QString studentId);
    // Every active membership of the centre's groups, a page at a time; fails as
    // getGroupEnrollments does when a row cannot be read. No centre: "Center ID not found".
    QCoro::Task<QList<StudentGroupEnrollment>> getActiveEnrollments();
    // get_group_payment_status for this month, one row per student; [] on any failure.
    QCoro::Task<QList<GroupPaymentStatus>> getGroupPaymentStatus(QString groupId);
    // Checks the group (live, not suspended or archived, not full, the student not a member yet),
    // inserts the membership, makes the subject membership active, asks for this month's invoice
    // when the group has a fee and tells the student and the teacher. Gives the membership's id.
    QCoro::Task<QString> enrollStudentInGroup(
        QString groupId, QString studentId, std::optional<QString> notes = std::nullopt) override;
    // The refusal of an enrolment whose student is already a member of the group.
    static QString alreadyEnrolledText();
    // One student after the other; a failure counts the student as failed.
    QCoro::Task<SmartEnrollmentResult> bulkEnrollStudents(QString groupId, QStringList studentIds);
    QCoro::Task<> withdrawStudentFromGroup(QString groupId, QString studentId);
    // The new group's checks run first; then the old membership is marked transferred and the
    // student enrolled in the new group. When that enrolment fails the old membership is active
    // again. Gives the new membership's id.
    QCoro::Task<QString> transferStudentToGroup(QString oldGroupId, QString studentId, QString newGroupId);
    // The user id of the group's teacher; none on any failure.
    QCoro::Task<std::optional<QString>> _getTeacherUserIdFromGroup(QString groupId);

    // Smart enrolment: the centre's students who are not members of the group, narrowed by the
    // search. Fails only when the group or its members cannot be read (the caller then builds the
    // list from local data); later steps that fail are logged and skipped. A group of another
    // centre gives [].
    QCoro::Task<QList<SmartStudentOption>> getAvailableStudentsForGroup(CandidateSearch search);

private:
    // The group an enrolment goes into, as its checks read it.
    struct EnrollmentTarget
    {
        QString centerId;
        QString groupId;
        std::optional<QString> groupName;
        QString courseId;
        double monthlyFee = 0;
    };

    QCoro::Task<EnrollmentTarget> _checkEnrollment(QString centerId, QString groupId, QString studentId);
    QCoro::Task<QString> _completeEnrollment(
        EnrollmentTarget target, QString studentId, std::optional<QString> notes);
    QCoro::Task<> _notifyEnrollment(EnrollmentTarget target, QString studentId);
};
