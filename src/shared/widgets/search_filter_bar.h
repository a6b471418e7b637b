#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "shared/widgets/filter_option.h"
#include "shared/widgets/sort_option.h"

class AppSearchBar;
class BottomSheet;
class FilterPanel;
class QLabel;
class QToolButton;
class SortWidget;
class WindowWidthWatcher;

// What a list screen puts on top of its list: the search bar, the filter panel in a bottom sheet
// and, on wide windows with filters, a second row with a filter button, the sort choice and a
// clear-filters button. Every user action goes straight back to the screen through the signals;
// the screen's state holder does the searching, filtering and sorting.
class SearchFilterBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchFilterBar)
public:
    explicit SearchFilterBar(const QString &hintText, QWidget *parent = nullptr);

    void setFilterOptions(const QList<FilterOption> &options);
    void setSortOptions(const QList<SortOption> &options);
    // The screen's current filter values: the panel starts from them each time it opens.
    void setActiveFilters(const FilterValues &values);
    void setHintText(const QString &hintText);

    AppSearchBar *searchBar() const { return m_searchBar; }
    SortWidget *sortWidget() const { return m_sort; }
    // The open panel, if any.
    FilterPanel *filterPanel() const;

public slots:
    void showFilterPanel();

signals:
    void searchChanged(const QString &text);
    // On "تطبيق", after the sheet has closed.
    void filtersApplied(const FilterValues &values);
    // On "إعادة تعيين" in the panel (which stays open) and on "إزالة الفلاتر".
    void filtersCleared();
    void sortChanged(const SortOption &option);

private:
    void render();

    QList<FilterOption> m_filterOptions;
    QList<SortOption> m_sortOptions;
    FilterValues m_activeFilters;
    AppSearchBar *m_searchBar;
    QWidget *m_wideRow;
    QToolButton *m_filterButton;
    QLabel *m_sortLabel;
    SortWidget *m_sort;
    QToolButton *m_clearButton;
    WindowWidthWatcher *m_width;
    QPointer<BottomSheet> m_sheet;
};
