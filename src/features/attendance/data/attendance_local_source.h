#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"

// What attendance keeps outside the local database: one JSON list of records per day and centre
// in the preferences store ("cache_attendance_" + day + "_" + centre), and the centre's QR key in
// the secure store only ("universal_qr_key_" + centre). Day lists are synchronous, so a change
// reads, changes and writes with nothing in between.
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
    // a record; and its replacement. For changes that add or replace whole entries.
    QList<QJsonObject> dayListEntries(const QDateTime &date) const;
    void saveDayListEntries(const QDateTime &date, const QList<QJsonObject> &entries) const;

    QCoro::Task<> saveUniversalQrKey(QString key) const;
    // None when no key is kept for the current centre or the store refuses.
    QCoro::Task<std::optional<QString>> getUniversalQrKey() const;

    // The day-list form of a record, and back: a missing id or name reads as "", a missing or
    // unreadable date as now, an unknown status as present, an unreadable time as none.
    static QJsonObject toMap(const AttendanceRecord &record);
    static AttendanceRecord fromMap(const QJsonObject &map);
};
