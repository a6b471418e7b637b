/*
 * Joins a search bar, a filter and sort row and a filter sheet into one widget that keeps only
 * what it needs to draw itself. The setters store the screen's options and values and call
 * render(), which alone decides what is visible; window width and theme changes end there too.
 * User input takes the other way, out through signals, without touching the stored values. The
 * screen therefore has to hand new filter values back through setActiveFilters() before the clear
 * button or the next panel reflects them.
 */
#include "shared/widgets/search_filter_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/filter_panel.h"
#include "shared/widgets/sort_widget.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

// Leaves the icon out, because its colour depends on the theme: render() sets it, and sets it
// again when the theme changes.
QToolButton *textButton(const QString &objectName, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    StyleRole::set(button, StyleRole::textButton);
    return button;
}

} // namespace

// The row is created before the button, label, sort choice and clear button that take it as their
// parent, so its declaration must stay ahead of theirs in the class.
SearchFilterBar::SearchFilterBar(const QString &hintText, QWidget *parent)
    : QWidget(parent)
    , m_searchBar(new AppSearchBar(hintText, this))
    , m_wideRow(new QWidget(this))
    , m_filterButton(textButton(QStringLiteral("filterBarFilterButton"), QStringLiteral("فلترة"), m_wideRow))
    , m_sortLabel(new QLabel(QStringLiteral("ترتيب حسب:"), m_wideRow))
    , m_sort(new SortWidget({}, m_wideRow))
    , m_clearButton(
          textButton(QStringLiteral("clearFiltersButton"), QStringLiteral("إزالة الفلاتر"), m_wideRow))
    , m_width(new WindowWidthWatcher(this))
{
    m_wideRow->setObjectName(QStringLiteral("searchFilterWideRow"));
    m_sortLabel->setObjectName(QStringLiteral("sortLabel"));
    m_sortLabel->setFont(AppTypography::bodyMediumStyle().font());
    m_sort->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(m_wideRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_filterButton);
    row->addSpacing(8);
    row->addWidget(m_sortLabel);
    row->addSpacing(8);
    row->addWidget(m_sort, 0);
    row->addStretch(1);
    row->addWidget(m_clearButton);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    column->addWidget(m_searchBar);
    column->addWidget(m_wideRow);

    connect(m_searchBar, &AppSearchBar::changed, this, &SearchFilterBar::searchChanged);
    connect(m_searchBar, &AppSearchBar::filterTapped, this, &SearchFilterBar::showFilterPanel);
    connect(m_filterButton, &QToolButton::clicked, this, &SearchFilterBar::showFilterPanel);
    connect(m_clearButton, &QToolButton::clicked, this, &SearchFilterBar::filtersCleared);
    connect(m_sort, &SortWidget::sortChanged, this, &SearchFilterBar::sortChanged);
    connect(m_width, &WindowWidthWatcher::wideChanged, this, &SearchFilterBar::render);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SearchFilterBar::render);
    // Gives the buttons their first icons and hides the row, as no filter options have been set
    // yet.
    render();
}

void SearchFilterBar::setFilterOptions(const QList<FilterOption> &options)
{
    m_filterOptions = options;
    render();
}

void SearchFilterBar::setSortOptions(const QList<SortOption> &options)
{
    m_sortOptions = options;
    m_sort->setOptions(options);
    render();
}

void SearchFilterBar::setActiveFilters(const FilterValues &values)
{
    m_activeFilters = values;
    render();
}

void SearchFilterBar::setHintText(const QString &hintText)
{
    m_searchBar->setHintText(hintText);
}

FilterPanel *SearchFilterBar::filterPanel() const
{
    // The sheet pointer is a QPointer and turns null when the sheet is deleted, so this gives null
    // after that, and also when the content is not a FilterPanel.
    return m_sheet ? qobject_cast<FilterPanel *>(m_sheet->content()) : nullptr;
}

void SearchFilterBar::render()
{
    const QColor accent = ThemeManager::instance().theme().components.accent;
    m_filterButton->setIcon(AppIcons::icon(AppIcon::filter, accent));
    m_clearButton->setIcon(AppIcons::icon(AppIcon::clearAll, accent));
    // The sort choice and the clear button lie inside this row and vanish with it: on a wide
    // window with sort options but no filter options, none of them shows.
    m_wideRow->setVisible(m_width->isWide() && !m_filterOptions.isEmpty());
    m_sortLabel->setVisible(!m_sortOptions.isEmpty());
    m_sort->setVisible(!m_sortOptions.isEmpty());
    // Any entry counts here, even one whose value is empty.
    m_clearButton->setVisible(!m_activeFilters.isEmpty());
}

void SearchFilterBar::showFilterPanel()
{
    // A second tap while a sheet exists does nothing, so two sheets cannot lie over each other.
    if (m_sheet)
        return;
    auto *panel = new FilterPanel(m_filterOptions, m_activeFilters);
    m_sheet = BottomSheet::open(this, panel, 0.8, 20);
    connect(panel, &FilterPanel::filtersReset, this, &SearchFilterBar::filtersCleared);
    connect(panel, &FilterPanel::closeRequested, m_sheet, &BottomSheet::close);
    connect(panel, &FilterPanel::filtersApplied, this, [this](const FilterValues &values) {
        // Copied before the sheet is closed, since the reference comes from the panel inside it
        // and may not outlive the close.
        const FilterValues applied = values;
        if (m_sheet)
            m_sheet->close();
        emit filtersApplied(applied);
    });
}
