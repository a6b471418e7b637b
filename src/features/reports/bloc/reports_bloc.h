#pragma once

#include <QDateTime>
#include <QString>

#include "features/reports/bloc/reports_event.h"
#include "features/reports/bloc/reports_state.h"
#include "platform/bloc.h"

class AttendanceRepository;
class GroupsRepository;
class PaymentRepository;
class RoomsRepository;
class StudentsRepository;
class SubjectsRepository;
class TeachersRepository;

// The reports and financial insights screens' state holder. A load computes the centre's
// analytics from the areas' repositories and the month's revenue report; a generation builds one
// report of a kind for a period. Loads and generations run side by side, each emitting from the
// state current at that moment; only the newest load's figures and the newest generation's report
// are kept, so the screen never shows an earlier request's answer. The walks over the rows run on a
// worker thread, and the rows are let go there (a replaced report too), so the window stays
// responsive over a large centre. A failure keeps the figures and the report held before it.
class ReportsBloc final : public Bloc<ReportsEvent, ReportsState>
{
public:
    // What the screens build the holder from; the root's, outliving the holder.
    struct Repositories
    {
        StudentsRepository &students;
        TeachersRepository &teachers;
        SubjectsRepository &subjects;
        PaymentRepository &payments;
        AttendanceRepository &attendance;
        GroupsRepository &groups;
        RoomsRepository &rooms;
    };

    explicit ReportsBloc(Repositories repositories, QObject *parent = nullptr);

    // "تقرير عام", "تقرير الطلاب", ... by kind; "تقرير" for any other.
    static QString _getReportTitle(const QString &reportType);

private:
    QCoro::Task<> _onLoadReportData(LoadReportData event);
    QCoro::Task<> _onGenerateReport(GenerateReport event);

    QCoro::Task<ReportFields> _generateGeneralReport(QDateTime start, QDateTime end);
    QCoro::Task<ReportFields> _generateStudentsReport();
    QCoro::Task<ReportFields> _generatePaymentsReport(QDateTime start, QDateTime end);
    QCoro::Task<ReportFields> _generateAttendanceReport(QDateTime start, QDateTime end);
    QCoro::Task<ReportFields> _generateTeachersReport();
    QCoro::Task<ReportFields> _generateSubjectsReport();

    Repositories m_repositories;
    // Counts the generations asked for; a report is kept only while its own is the newest.
    quint64 m_newestGeneration = 0;
    // The same for loads: the figures of a load overtaken by a newer one are dropped.
    quint64 m_newestLoad = 0;
};
