#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

#include "core/database/group_enrollments_table.h"
#include "core/database/groups_table.h"
#include "core/sync/local_records.h"
#include "features/groups/data/groups_local_source.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/groups/data/local_group_list.h"
#include "features/groups/domain/smart_enrollment_models.h"
#include "shared/models/group_models.h"

class AppDatabase;
class NetworkMonitor;

// A group as the details screen gets it: from the backend with its slots, or from the cache
// without them.
struct FetchedGroup
{
    Group group;
    bool fromBackend = false;
};

// The one gateway through which screens read and change groups and memberships. Writes land in the
// cache and the local tables first (unsynced), then go to the backend when online; offline, or
// after a failure on the way, the change is queued for the sync engine. A change the backend
// refuses is undone locally and its failure reaches the caller. The local database and the sync
// engine come from the service locator at each use; steps that need an absent one are skipped.
class GroupsRepository final
{
public:
    explicit GroupsRepository(NetworkMonitor &network,
        std::shared_ptr<GroupsRemoteSource> remote = std::make_shared<GroupsRemoteSource>());

    // Groups.
    // An unfiltered read takes the groups kept here while the cache is younger than five minutes;
    // otherwise online the backend (30 seconds at most) with the unsynced local groups in front;
    // offline, or when the backend fails, the groups kept here (see LocalGroupList) filtered.
    QCoro::Task<QList<Group>> getGroups(GroupFilters filters = {}, bool forceRefresh = false);
    // Online the backend's group with its slots; else (or when that fails) the group kept here
    // without them; "المجموعة غير موجودة محلياً" when this machine lacks it too.
    QCoro::Task<Group> getGroup(QString id);
    QCoro::Task<FetchedGroup> fetchGroup(QString id);
    // Gives the backend's group when it took it, else the group as kept locally (with its new id).
    QCoro::Task<Group> addGroup(Group group);
    QCoro::Task<> updateGroup(Group group);
    QCoro::Task<> deleteGroup(QString id);

    // Memberships.
    // Online the backend's active memberships followed by the unsynced local ones; offline, or
    // when the backend fails, the local ones. Fails when the backend's list could not be read and
    // this machine keeps no member of the group: no answer is not the same as no members.
    QCoro::Task<QList<StudentGroupEnrollment>> getGroupEnrollments(QString groupId);
    // Whether the student is an active member of the group at this centre: online, the student's
    // membership rows decide (a row without a status counts as active); without a row, offline, or
    // when the backend cannot be asked, the group's memberships as getGroupEnrollments gives them.
    QCoro::Task<bool> isEnrolled(QString groupId, QString studentId);
    // [] offline.
    QCoro::Task<QList<GroupPaymentStatus>> getGroupPaymentStatus(QString groupId);
    // The backend's membership id, or the local one when the enrolment was queued.
    QCoro::Task<QString> enrollStudentInGroup(QString groupId, QString studentId);
    // One student after the other: a refused student counts as failed, a queued one as enrolled.
    // Once the backend could not be reached the rest are queued without asking it again.
    QCoro::Task<SmartEnrollmentResult> bulkEnrollStudents(QString groupId, QStringList studentIds);
    QCoro::Task<> withdrawStudentFromGroup(QString groupId, QString studentId);
    QCoro::Task<> transferStudentToGroup(QString oldGroupId, QString studentId, QString newGroupId);

    // Smart enrolment candidates: online from the backend; offline, or when the backend cannot
    // read the group or its members, from the cached roster and the local memberships.
    QCoro::Task<QList<SmartStudentOption>> getAvailableStudentsForGroup(CandidateSearch search);
    QList<SmartStudentOption> _buildAvailableStudentsOffline(
        const QString &groupId, const QString &searchQuery) const;

    // Internal steps, open to tests.
    QList<Group> _mergeUnsyncedGroups(QList<Group> groups) const;
    static QList<Group> _applyFilters(const QList<Group> &groups, const GroupFilters &filters);
    void _saveToDrift(const Group &group, bool synced) const;
    // The backend's groups as synced local rows, in one transaction.
    void _saveSyncedGroups(const QList<Group> &groups) const;
    void _deleteFromDrift(const QString &id) const;
    void _saveEnrollmentToDrift(const QString &id, const QString &groupId, const QString &studentId,
        const QDateTime &enrollmentDate, const QString &status, bool isSynced) const;
    void _saveEnrollmentsToDrift(const QList<StudentGroupEnrollment> &enrollments) const;
    // A failed read gives [] and, when `failure` is given, stores the error there.
    QList<StudentGroupEnrollment> _getLocalEnrollments(
        const QString &groupId, std::exception_ptr *failure = nullptr) const;
    // The student's active rows in the group get `status`.
    void _markEnrollmentInDrift(
        const QString &groupId, const QString &studentId, const QString &status, bool isSynced) const;
    void _updateEnrollmentSyncStatus(const QStringList &ids) const;
    void _deleteEnrollmentRow(const QString &id) const;

private:
    static std::shared_ptr<AppDatabase> _localDatabase();
    // The groups kept on this machine, from the cached list (see LocalGroupList); the cached list
    // alone when the local tables cannot be read.
    QList<Group> _localGroups(const QList<Group> &cached) const;
    // The same from the cached text, parsed and converted on a worker thread; the text and the
    // local tables are taken when asked.
    QCoro::Task<QList<Group>> _localGroupsOffThread() const;
    // The local tables read now; none without a database or when they cannot be read (logged).
    std::optional<LocalGroupList::Tables> _localTables() const;
    // The cached list with the tables laid over it; the list alone without tables.
    static QList<Group> _laidOver(
        const QList<Group> &cached, const std::optional<LocalGroupList::Tables> &tables);
    QList<GroupEnrollment> _localMemberships(const QString &groupId, const QString &studentId) const;
    void _restoreMemberships(
        const QString &groupId, const QString &studentId, const QList<GroupEnrollment> &rows) const;
    // A queued create or update of the group is still waiting for the backend.
    bool _isQueued(const QString &entity, const QString &recordId) const;
    QCoro::Task<QString> _enroll(QString groupId, QString studentId, bool askBackend, bool *backendReached);

    NetworkMonitor &m_network;
    std::shared_ptr<GroupsRemoteSource> m_remote;
    GroupsLocalSource m_local;
    LocalRecords<Group, GroupsTable> m_records;
};
