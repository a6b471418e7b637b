#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "features/reports/domain/audit_log_entry.h"
#include "features/reports/domain/student_profitability.h"
#include "features/reports/domain/students_report_filters.h"
#include "shared/models/models.h"

// The reports' gateway to the backend: the students report, the audit trail and the student
// profitability figures of the current centre. Online only: it keeps no cache, writes nothing and
// does not ask the connectivity monitor first. Every read is scoped to the centre scope's centre;
// with none it fails with missingCentre before asking anything, and prints nothing. Every other
// failure (an uninitialised client, the network, the backend, a row of an unexpected shape) is
// printed and then passed on. Holds no state, so any number may exist.
class ReportsRepository final
{
public:
    static inline const QString missingCentre = QStringLiteral("لم يتم العثور على بيانات الحساب");

    // The centre's enrolled students (enrolments not deleted; a status filter asks the backend
    // for the matching enrolments), each joined with its user or students row, searched, narrowed
    // to the grade and sorted by name.
    QCoro::Task<QList<Student>> getStudentsReport(StudentsReportFilters filters);
    // The newest 50 audit entries of the centre, newest first, with the acting user's name.
    QCoro::Task<QList<AuditLogEntry>> getRecentAuditLogs();
    // The rows of the backend's student profitability procedure for the centre, in its order.
    QCoro::Task<QList<StudentProfitability>> getStudentProfitabilityReport();
};
