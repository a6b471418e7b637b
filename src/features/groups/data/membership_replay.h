#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class AppDatabase;

// Replays the memberships the groups repository queued beside a local copy that the backend does
// not keep under the same id: enrolments, withdrawals and transfers. The backend's
// own checks run again; an enrolment or transfer it refuses is not tried again, and its local
// membership is put back as the backend has it.
class MembershipReplay final
{
public:
    explicit MembershipReplay(AppDatabase &database);

    // `localId` is the membership the repository stored; on success it is kept under the backend's id.
    QCoro::Task<> enroll(QString localId, std::optional<QJsonObject> record);
    QCoro::Task<> withdraw(std::optional<QJsonObject> record);
    QCoro::Task<> transfer(QString localId, std::optional<QJsonObject> record);

    // The membership stored under `localId` is the backend's `backendId`: kept under that id, synced.
    void keepUnderBackendId(
        const QString &localId, const QString &backendId, const QString &groupId, const QString &studentId);
    // The student's unsynced memberships of the group in `fromStatus` take `toStatus`, synced.
    void settleMemberships(
        const QString &groupId, const QString &studentId, const QString &fromStatus, const QString &toStatus);

private:
    void removeMembership(const QString &localId);
    // The backend holds the student in the group already (an earlier send whose answer never
    // came): the membership stored under `localId` is kept under the backend's row.
    QCoro::Task<> keepUnderBackendsMembership(QString localId, QString groupId, QString studentId);

    AppDatabase &m_database;
};
