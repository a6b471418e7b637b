#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Where a student stands with paying for a group's sessions: "ok", "grace", "warning" or "blocked"
// (any other text reads like "ok"), the sessions left before payment falls due and the sessions
// attended unpaid.
struct StudentBillingStatus
{
    QString paymentStatus = QStringLiteral("ok");
    qint64 sessionsRemaining = 0;
    qint64 sessionsDebt = 0;

    bool isBlocked() const { return paymentStatus == u"blocked"; }
    bool isWarned() const { return paymentStatus == u"warning"; }

    // Absent fields keep the clear values; a count with a fraction is cut to its whole part.
    static StudentBillingStatus fromJson(const QJsonObject &row);
    bool operator==(const StudentBillingStatus &) const = default;
};

// Reads the backend's per-student billing view, whatever the connectivity monitor says: marking a
// student present needs the backend's word, and a failed read is the caller's to judge.
namespace StudentBillingSource {

// The student's row in the group; none when the backend has no row. Throws when the read fails,
// also when it finds several rows.
QCoro::Task<std::optional<StudentBillingStatus>> statusOf(QString studentId, QString groupId);

// The rows of these students in the group, in one request, by student id; students without a row
// are left out. Throws when the read fails.
QCoro::Task<QHash<QString, StudentBillingStatus>> statusesOf(QString groupId, QStringList studentIds);

} // namespace StudentBillingSource
