#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class AppDatabase;

// Sends one local record of students, subjects, timetable slots, groups, payments, attendance or
// rooms to the backend, then marks its local row synced (that column only). A row that is gone or
// already synced sends nothing: a newer push took it. What neither the local row nor `record` (the
// queued copy as the area caches it) holds stays as the backend has it; a record the backend lacks
// is inserted.
// The queue runner and the push of unsynced rows both go through here, so a record is sent the
// same way whichever of them reaches it first.
class RecordPush final
{
public:
    explicit RecordPush(AppDatabase &database);

    QCoro::Task<> student(QString id, std::optional<QJsonObject> record);
    QCoro::Task<> subject(QString id, std::optional<QJsonObject> record);
    QCoro::Task<> session(QString id, std::optional<QJsonObject> record);
    QCoro::Task<> group(QString id, std::optional<QJsonObject> record);
    QCoro::Task<> payment(QString id, std::optional<QJsonObject> record);
    QCoro::Task<> attendance(QString id, std::optional<QJsonObject> record);
    // Rooms are only replayed from the queue, from their row, which holds every field of a room:
    // a creation inserts (an existing room is updated instead), an update writes.
    QCoro::Task<> room(QString id, bool isCreation);

private:
    QString studentName(const QString &studentId) const;

    AppDatabase &m_database;
};
