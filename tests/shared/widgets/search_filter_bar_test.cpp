/*
 * Checks the search bar with its filter and sort controls as a screen uses it: options and active
 * filters go in through setters, clicks and typing follow, and the results come out as signals.
 * The filter panel exists while its sheet is open, so tests open it first and then look up its
 * buttons. Closing the sheet deletes the panel later, through the event loop, and a test that
 * expects it gone must first have the deferred deletions carried out.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/filter_panel.h"
#include "shared/widgets/search_filter_bar.h"
#include "shared/widgets/sort_widget.h"
#include "support/missing_widget.h"
#include "widget_test_support.h"

namespace {

// The choice with the empty key stands for no restriction, so an active filter may carry an empty
// value; one of the tests depends on that difference.
QList<FilterOption> studentFilters()
{
    return {
        { QStringLiteral("stage"), QStringLiteral("المرحلة"), FilterType::dropdown,
            { { QString(), QStringLiteral("الكل") },
                { QStringLiteral("primary"), QStringLiteral("ابتدائي") } } },
        { QStringLiteral("status"), QStringLiteral("الحالة"), FilterType::dropdown,
            { { QString(), QStringLiteral("الكل") }, { QStringLiteral("active"), QStringLiteral("نشط") } } },
    };
}

QList<SortOption> nameAndStageSorts()
{
    return { { QStringLiteral("name"), QStringLiteral("الاسم"), true },
        { QStringLiteral("stage"), QStringLiteral("المرحلة"), true } };
}

// The bar lives in a window of its own size; the window's width decides wide or narrow.
class SearchFilterBarTest : public WidgetTest
{
protected:
    QWidget window;
    SearchFilterBar *bar = new SearchFilterBar(QStringLiteral("ابحث بالاسم أو رقم الهاتف"), &window);

    // Despite its name this also shows the narrow form, when given a small width. The window has
    // no layout, so the bar is sized by hand.
    void showWide(int width = 900)
    {
        showAt(window, { width, 600 });
        bar->setGeometry(0, 0, width, 140);
    }
    QWidget *find(const char *name) { return bar->findChild<QWidget *>(QLatin1String(name)); }
    // False for a control that was not made as well as for a hidden one. Visibility also needs the
    // window to be shown, so call showWide first.
    bool shown(const char *name) { return find(name) && find(name)->isVisible(); }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }
};

} // namespace

TEST_F(SearchFilterBarTest, ANarrowWindowShowsOnlyTheSearchBar)
{
    bar->setFilterOptions(studentFilters());
    bar->setSortOptions(nameAndStageSorts());
    // An active filter is set so that the clear button has a reason to appear; its absence is then
    // due to the width.
    bar->setActiveFilters({ { QStringLiteral("stage"), QStringLiteral("primary") } });
    showWide(500);
    EXPECT_TRUE(shown("searchFilterButton"));
    EXPECT_FALSE(shown("searchFilterWideRow"));
    EXPECT_FALSE(shown("sortCombo"));
    EXPECT_FALSE(shown("clearFiltersButton"));
}

TEST_F(SearchFilterBarTest, OnAWideWindowThreeControlsOpenTheFilterPanel)
{
    bar->setFilterOptions(studentFilters());
    showWide();
    for (const char *name : { "searchFilterButton", "searchFilterTextButton", "filterBarFilterButton" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(shown(name));
        click(find(name));
        ASSERT_NE(bar->filterPanel(), nullptr);
        // 480 is four fifths of the window's height of 600.
        EXPECT_EQ(bar->filterPanel()->height(), 480);
        QTest::mouseClick(
            required(bar->filterPanel()->findChild<QWidget *>(QStringLiteral("filterCloseButton")),
                "QWidget \"filterCloseButton\"", bar->filterPanel()),
            Qt::LeftButton);
        // Closing only schedules the deletion, and processing ordinary events does not have to
        // carry it out. Without this line the old panel could still be there when the next control
        // is clicked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bar->filterPanel(), nullptr);
    }
}

TEST_F(SearchFilterBarTest, SortOptionsWithoutFilterOptionsShowNoSortControl)
{
    bar->setSortOptions(nameAndStageSorts());
    showWide();
    EXPECT_FALSE(shown("searchFilterWideRow"));
    EXPECT_FALSE(shown("sortCombo"));

    // The options are added while the bar is on screen: the sort options given earlier are kept
    // and appear at once, without a second call.
    bar->setFilterOptions(studentFilters());
    EXPECT_TRUE(shown("sortCombo"));
    EXPECT_TRUE(shown("sortLabel"));
}

TEST_F(SearchFilterBarTest, EmptyActiveValuesStillOfferToClearButCountNothing)
{
    bar->setFilterOptions(studentFilters());
    // The clear button goes by whether there are entries, while the panel's count goes by values
    // that are not empty. Two entries with empty values therefore show the button but give an
    // empty count text.
    bar->setActiveFilters(
        { { QStringLiteral("stage"), QString() }, { QStringLiteral("status"), QString() } });
    showWide();
    QSignalSpy cleared(bar, &SearchFilterBar::filtersCleared);
    ASSERT_TRUE(shown("clearFiltersButton"));
    click(find("clearFiltersButton"));
    EXPECT_EQ(cleared.count(), 1);

    bar->showFilterPanel();
    EXPECT_EQ(bar->filterPanel()->activeCountText(), QString());
}

TEST_F(SearchFilterBarTest, ApplyClosesTheSheetThenHandsTheValuesOver)
{
    bar->setFilterOptions(studentFilters());
    bar->setActiveFilters({ { QStringLiteral("status"), QStringLiteral("active") } });
    showWide();
    // Starts as true so that the test also fails if the handler does not run.
    bool sheetOpenWhenReported = true;
    QSignalSpy applied(bar, &SearchFilterBar::filtersApplied);
    // Runs inside the signal, when the sheet must be hidden already but not yet deleted, since it
    // is looked up and read here. A screen that reacts by opening something else then finds the
    // sheet out of the way.
    QObject::connect(bar, &SearchFilterBar::filtersApplied, bar,
        [&] { sheetOpenWhenReported = window.findChild<BottomSheet *>()->isVisible(); });

    bar->showFilterPanel();
    FilterPanel *panel = bar->filterPanel();
    // The panel opens with the bar's active filters, so applying without a change hands the same
    // values back.
    EXPECT_EQ(panel->values(), (FilterValues { { QStringLiteral("status"), QStringLiteral("active") } }));
    QTest::mouseClick(required(panel->findChild<QWidget *>(QStringLiteral("filterApplyButton")),
                          "QWidget \"filterApplyButton\"", panel),
        Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_FALSE(sheetOpenWhenReported);
    EXPECT_EQ(applied.at(0).at(0).value<FilterValues>(),
        (FilterValues { { QStringLiteral("status"), QStringLiteral("active") } }));
}

TEST_F(SearchFilterBarTest, ResetReportsAtOnceAndLeavesTheSheetOpenAndEmpty)
{
    bar->setFilterOptions(studentFilters());
    bar->setActiveFilters({ { QStringLiteral("status"), QStringLiteral("active") } });
    showWide();
    QSignalSpy cleared(bar, &SearchFilterBar::filtersCleared);
    QSignalSpy applied(bar, &SearchFilterBar::filtersApplied);

    bar->showFilterPanel();
    QTest::mouseClick(required(bar->filterPanel()->findChild<QWidget *>(QStringLiteral("filterResetButton")),
                          "QWidget \"filterResetButton\"", bar->filterPanel()),
        Qt::LeftButton);
    // Clearing is reported by the reset click itself, without waiting for apply, and the panel
    // stays for choosing anew.
    EXPECT_EQ(cleared.count(), 1);
    ASSERT_NE(bar->filterPanel(), nullptr);
    EXPECT_TRUE(bar->filterPanel()->values().isEmpty());

    // Dismissing the sheet afterwards reports nothing more.
    QTest::keyClick(window.findChild<BottomSheet *>(), Qt::Key_Escape);
    // The counts below are read once the sheet is really gone, so a report made while closing or
    // deleting it would be caught.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bar->filterPanel(), nullptr);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(applied.count(), 0);
}

TEST_F(SearchFilterBarTest, SearchTextAndSortChoiceReachTheScreen)
{
    bar->setFilterOptions(studentFilters());
    bar->setSortOptions(nameAndStageSorts());
    showWide();
    QSignalSpy search(bar, &SearchFilterBar::searchChanged);
    QSignalSpy sort(bar, &SearchFilterBar::sortChanged);

    auto *field = bar->searchBar()->findChild<QLineEdit *>(QStringLiteral("searchField"));
    field->setFocus();
    // One letter must give exactly one report, carrying the text as it then stands.
    typeText(field, QStringLiteral("م"));
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(search.at(0).at(0).toString(), QStringLiteral("م"));

    auto *combo = bar->findChild<QComboBox *>(QStringLiteral("sortCombo"));
    combo->setCurrentIndex(1);
    // QComboBox sends activated for a user's choice, not for setCurrentIndex, so the test sends it
    // itself. The count of one below shows that the index change alone reports nothing; otherwise
    // there would be two. Index 1 is the second sort option, "stage".
    emit combo->activated(1);
    ASSERT_EQ(sort.count(), 1);
    EXPECT_EQ(sort.at(0).at(0).value<SortOption>().key, QStringLiteral("stage"));
}
