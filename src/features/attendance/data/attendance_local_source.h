#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include "shared/models/models.h"

class AppDatabase;

// What attendance keeps beside the marks' rows: one JSON list of records per day and centre
// ("cache_attendance_" + day + "_" + centre), in the day-list table of the local database
// registered in the service locator, or in the preferences store where none is (tools, some
// tests); and the centre's QR key in the secure store only ("universal_qr_key_" + centre). Day
// lists are synchronous, so a change reads, changes and writes with nothing in between, and a
// change made inside a transaction of the database commits or rolls back with it.
class AttendanceLocalSource final
{
public:
    static QString dayListKey(const QDateTime &date);
    static QString qrKeyName();

    // Replaces the day list of `date`; a failing store throws.
    void saveAttendance(const QDateTime &date, const QList<AttendanceRecord> &records) const;
    // The day list; [] when absent, empty or unreadable.
    QList<AttendanceRecord> getAttendanceByDate(const QDateTime &date) const;
    // The same list as stored, each entry in the form toMap() gives, with nothing read back into
    // a record; and the replacement of the lists of several days, all of them or none (one
    // transaction, or one write of the preferences). For changes that add or replace whole entries.
    QList<QJsonObject> dayListEntries(const QDateTime &date) const;
    void saveDayListEntries(const QList<QPair<QDateTime, QList<QJsonObject>>> &lists) const;

    // Moves the day lists an earlier version kept in the preferences into `database` and removes
    // their keys (a list the table already holds is newer and stays). Once at start-up: a list is
    // not read from the preferences while a database is registered. A failure keeps the keys for
    // the next start and is printed.
    static void moveDayListsFromPreferences(AppDatabase &database);

    QCoro::Task<> saveUniversalQrKey(QString key) const;
    // None when no key is kept for the current centre or the store refuses.
    QCoro::Task<std::optional<QString>> getUniversalQrKey() const;

    // The day-list form of a record, and back: a missing id or name reads as "", a missing or
    // unreadable date as now, an unknown status as present, an unreadable time as none.
    static QJsonObject toMap(const AttendanceRecord &record);
    static AttendanceRecord fromMap(const QJsonObject &map);
};
