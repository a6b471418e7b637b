#pragma once

#include <QList>
#include <QWidget>

#include "features/reports/bloc/students_report_bloc.h"
#include "features/reports/data/reports_repository.h"

class CenterProvider;
class EmptyState;
class LazyColumn;
class LoadingIndicator;
class QLabel;
class QScrollArea;
class StudentsReportErrorCard;
class StudentsReportFiltersCard;
class StudentsReportHeader;
class StudentsReportStatsCard;

// The students report ("/reports/students"): the centre's enrolled students under search, grade
// and status filters, their counts, and an export of the list as the students-list PDF. It reads
// the backend through a repository of its own and works online only.
class StudentsReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsReportScreen)
public:
    explicit StudentsReportScreen(CenterProvider &center, QWidget *parent = nullptr);

    StudentsReportBloc &bloc() { return m_bloc; }

private:
    void buildUi();
    void render(const StudentsReportState &state);
    void showStudents(const QList<Student> &students);

    ReportsRepository m_repository;
    StudentsReportBloc m_bloc;
    StudentsReportHeader *m_header = nullptr;
    QScrollArea *m_page = nullptr;
    StudentsReportFiltersCard *m_filters = nullptr;
    StudentsReportStatsCard *m_stats = nullptr;
    LoadingIndicator *m_spinner = nullptr;
    StudentsReportErrorCard *m_error = nullptr;
    EmptyState *m_empty = nullptr;
    QLabel *m_listHeading = nullptr;
    LazyColumn *m_list = nullptr;
    // The students the list was last built from.
    QList<Student> m_listed;
};
