#pragma once

#include <QList>
#include <QWidget>

#include "features/reports/bloc/student_profitability_bloc.h"

class LazyColumn;
class LoadingIndicator;
class QLabel;
class QScrollArea;
class ReportsRepository;

// What the backend makes of each student's worth to the centre, one card per student, read once
// per visit. Pushed over the dashboard.
class StudentProfitabilityScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentProfitabilityScreen)
public:
    // `repository` is the root's and outlives the screen.
    explicit StudentProfitabilityScreen(ReportsRepository &repository, QWidget *parent = nullptr);

    StudentProfitabilityBloc &bloc() { return m_bloc; }

private:
    void buildUi();
    void render(const StudentProfitabilityState &state);

    StudentProfitabilityBloc m_bloc;
    LoadingIndicator *m_spinner = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_page = nullptr;
    LazyColumn *m_list = nullptr;
    // The rows the list was last built from.
    QList<StudentProfitability> m_listed;
};
