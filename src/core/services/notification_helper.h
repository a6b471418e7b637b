#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

// Writes rows of the backend's notifications table for the users of the centre's companion
// applications (students and teachers here). Best effort: a writer never fails its caller; a
// failed insert is one console line.
class NotificationHelper final
{
public:
    NotificationHelper() = delete;

    static QCoro::Task<> notifyStudentAddedToGroup(
        QString centerId, QString subjectName, QString groupName, QString studentUserId);
    static QCoro::Task<> notifyStudentRemovedFromGroup(
        QString centerId, QString groupName, QString studentUserId);
    static QCoro::Task<> notifyTeacherNewStudent(
        QString centerId, QString groupName, QString studentName, QString teacherUserId);
    // Tells a parent (`recipientUserId`) that a payment of `amount` pounds was recorded.
    static QCoro::Task<> notifyPaymentRecorded(QString centerId, QString recipientUserId, double amount);

private:
    // One insert of the ten columns; the sender is the signed-in user (null without one).
    static QCoro::Task<> _createNotification(QString userId, QString centerId, QString title, QString body,
        QString type, QString targetApp, std::optional<QJsonObject> data = std::nullopt);
};
