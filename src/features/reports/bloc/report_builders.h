#pragma once

#include <QDateTime>
#include <QList>

#include "features/reports/bloc/report_fields.h"
#include "shared/models/attendance_stats.h"
#include "shared/models/models.h"
#include "shared/models/teacher_model.h"

// The contents of the six reports, built from what the repositories answered. Each walks its rows
// once; the period's bounds are worked out once per report.
namespace ReportBuilders {

// A report's period: from `start` up to, not including, 00:00 of the day after `end`'s local
// calendar day, so the period's last day counts whole whether it ends at 23:59:59 or at 00:00.
class ReportPeriod final
{
public:
    ReportPeriod(const QDateTime &start, const QDateTime &end);
    bool contains(const QDateTime &moment) const;

private:
    qint64 m_startSeconds;
    qint64 m_endSeconds;
};

// The all-time figures of the centre; `attendanceStats` as AttendanceRepository reads them.
ReportFields general(const QList<Student> &students, const QList<Teacher> &teachers,
    const QList<Subject> &subjects, const QList<Room> &rooms, const QList<Payment> &payments,
    const AttendanceStats &attendanceStats, const QDateTime &start, const QDateTime &end);
ReportFields students(const QList<Student> &students);
// A payment's date is its paid date, else its due date; one with neither is left out.
ReportFields payments(const QList<Payment> &payments, const ReportPeriod &period);
ReportFields attendance(const QList<AttendanceRecord> &records, const ReportPeriod &period);
ReportFields teachers(const QList<Teacher> &teachers);
ReportFields subjects(const QList<Subject> &subjects);

} // namespace ReportBuilders
