#pragma once

#include <QString>

#include "features/reports/bloc/students_report_event.h"
#include "features/reports/bloc/students_report_state.h"
#include "platform/bloc.h"

class CenterProvider;
class ReportsRepository;

// The students report's state holder. Its first load waits until the centre context names a
// centre, and a load without a centre changes nothing. Every filter change loads again at once;
// loads run side by side and only the answer to the newest is kept, so a slow earlier answer never
// replaces a later one. It also exports the listed students as the students-list PDF.
class StudentsReportBloc final : public Bloc<StudentsReportEvent, StudentsReportState>
{
    Q_OBJECT
public:
    static inline const QString nothingToExport = QStringLiteral("لا توجد بيانات للتصدير");
    static inline const QString exportFailedPrefix = QStringLiteral("فشل التصدير: ");
    static inline const QString filePrefix = QStringLiteral("students_report_");

    // `repository` and `center` must outlive the holder.
    StudentsReportBloc(ReportsRepository &repository, CenterProvider &center, QObject *parent = nullptr);

    enum class ExportOutcome {
        nothingToExport,
        saved,
        failed,
    };
    Q_ENUM(ExportOutcome)

signals:
    // A message for the user about an export: nothing to export, where it was saved, or why it
    // failed.
    void exportNotice(const QString &message, StudentsReportBloc::ExportOutcome outcome);

private:
    // Starts the first load once the centre context has a centre.
    void onCentreChanged();

    QCoro::Task<> _loadReport();
    QCoro::Task<> onSearchChanged(StudentsReportSearchChanged event);
    QCoro::Task<> onGradeChosen(StudentsReportGradeChosen event);
    QCoro::Task<> onStatusChosen(StudentsReportStatusChosen event);
    QCoro::Task<> onExport(ExportStudentsReport event);

    ReportsRepository &m_repository;
    CenterProvider &m_center;
    bool m_isFirstLoadPending = true;
    // Counts the loads started; an answer is kept only while its load is the newest.
    quint64 m_newestLoad = 0;
};
