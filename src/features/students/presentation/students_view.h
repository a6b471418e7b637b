#pragma once

#include <QCoroTask>
#include <QWidget>

#include "features/students/bloc/students_state.h"
#include "shared/widgets/filter_option.h"

class LoadingIndicator;
class QLabel;
class QScrollArea;
class QScrollBar;
class QStackedLayout;
class SearchFilterBar;
class StudentsBloc;
class StudentsHeader;
class RosterTable;
struct StudentChangeOutcome;

// The roster of a centre: the header with its figures, the search, filter and sort bar, the table
// and the paging below it, drawn from the state holder's states. Scrolling near the end of the page
// or of the table's sideways strip reads the next page; F5 and the refresh button reload page 1.
// What the user's role may do to the roster: add, edit and delete students.
struct RosterOffers
{
    bool add = true;
    bool edit = true;
    bool remove = true;
};

class StudentsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsView)
public:
    // Within this many pixels of the end a scroll asks for the next page.
    static constexpr int loadMoreDistance = 200;

    // `mayAddStudents`: whether the user's role may add students (its buttons are offered).
    explicit StudentsView(StudentsBloc &bloc, RosterOffers offered, QWidget *parent = nullptr);

    QScrollArea *page() const { return m_page; }
    RosterTable *table() const { return m_table; }

    // The filter map the bar shows: "status" and "stage", empty texts for none.
    static FilterValues activeFilters(const StudentsState &state);

private:
    void buildUi();
    void render(const StudentsState &state);
    void retranslate();
    void onStateChanged();
    void onScrolled(QScrollBar *bar);
    void onChangeFinished(const StudentChangeOutcome &outcome);
    void onFiltersApplied(const FilterValues &values);
    void onSearchChanged(const QString &text);
    void refresh();
    void exportPdf();
    void editStudent(const Student &student);
    void deleteStudent(const Student &student);
    void viewStudent(const Student &student);
    QCoro::Task<> openAddStudent();

    StudentsBloc &m_bloc;
    // The state the page was last drawn from, which the scroll test reads.
    StudentsState m_shown;
    std::optional<QString> m_lastSearch;
    QStackedLayout *m_stack = nullptr;
    LoadingIndicator *m_spinner = nullptr;
    QScrollArea *m_page = nullptr;
    StudentsHeader *m_header = nullptr;
    SearchFilterBar *m_bar = nullptr;
    RosterTable *m_table = nullptr;
    LoadingIndicator *m_loadMoreSpinner = nullptr;
    QLabel *m_allShown = nullptr;
};
