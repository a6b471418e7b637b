#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A live QR attendance session as the backend started it, or the stand-in the repository answers
// when no session could be started (offline, or the backend refused).
struct LiveSession
{
    // The backend's row id; the stand-in's own id.
    QString id;
    QString groupId;
    // The id that polls and the end use; none on the stand-in.
    std::optional<QString> sessionId;
    // The text the code on screen encodes; empty when none was sent.
    QString token;
    // Whether a closing time was sent at all, and that time when it reads as a moment. A sent but
    // unreadable time leaves the countdown where it is; an absent one lets a poll's time left count.
    bool closingTimeSent = false;
    std::optional<QDateTime> closesAt;
    std::optional<QDateTime> onTimeUntil;
    // True only on the repository's stand-in: no session exists on the backend.
    bool standIn = false;

    bool operator==(const LiveSession &) const = default;
};

// One student who checked in, in the order the backend lists them.
struct LiveArrival
{
    // None when the backend sent no name.
    std::optional<QString> name;
    bool late = false;
    std::optional<QDateTime> checkedInAt;

    bool operator==(const LiveArrival &) const = default;
};

// What one poll of a live session tells. Counts are whole numbers; absent ones are 0.
struct LiveSessionStatus
{
    qint64 totalStudents = 0;
    qint64 presentCount = 0;
    qint64 lateCount = 0;
    qint64 absentCount = 0;
    // Percent; 0 when absent.
    double attendanceRate = 0;
    // The rate as the backend wrote it: a whole number without decimals, a real in its shortest
    // form; "0.0" when absent.
    QString attendanceRateText = QStringLiteral("0.0");
    std::optional<qint64> timeRemainingSeconds;
    QList<LiveArrival> arrivals;
    // The repository's stand-in offline: the figures are not the backend's.
    bool offline = false;

    bool operator==(const LiveSessionStatus &) const = default;
};
