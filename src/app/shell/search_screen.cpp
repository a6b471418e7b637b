/*
 * Debounces the text of one field and hands the settled text to the students and groups holders
 * behind two tabs. Construction calls render(), which builds the page once there is a centre id
 * and otherwise waits for the next change of the centre provider. From then on a keystroke goes
 * through _onSearchChanged() and the timer to sendSearch(), which drops repeats and feeds both
 * holders. A holder must exist before the list that refers to it, and the lists must be deleted
 * before the holders.
 */
#include "app/shell/search_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/groups/bloc/groups_bloc.h"
#include "features/groups/presentation/groups_list.h"
#include "features/students/bloc/students_bloc.h"
#include "features/students/presentation/students_list.h"
#include "platform/clock.h"
#include "shared/widgets/loading_indicator.h"

namespace {

// These must match the order of the addTab() calls in buildPage(): tab texts are set and the
// groups page is looked up by these indexes.
constexpr int studentsTab = 0;
constexpr int groupsTab = 1;

} // namespace

SearchScreen::SearchScreen(
    StudentsRepository &students, GroupsRepository &groups, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_studentsRepository(students)
    , m_groupsRepository(groups)
    , m_center(center)
    , m_waiting(new LoadingIndicator)
    , _debounceTimer(new ClockTimer(this))
{
    setObjectName(QStringLiteral("searchScreen"));
    m_waiting->setObjectName(QStringLiteral("searchWaitingForCentre"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_waiting);
    connect(_debounceTimer, &ClockTimer::timeout, this, [this] { sendSearch(m_pendingText); });
    // A centre id that arrives after the screen opened builds the tabs then.
    connect(&m_center, &CenterProvider::changed, this, &SearchScreen::render);
    // The theme can change while the spinner still shows, before the field and the tabs exist;
    // buildPage() reads the strings itself later.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        if (!m_page)
            return;
        const AppStrings strings = AppStrings::of();
        _searchController->setPlaceholderText(strings.search());
        _tabController->setTabText(studentsTab, strings.students());
        _tabController->setTabText(groupsTab, strings.groups());
    });
    render();
}

SearchScreen::~SearchScreen()
{
    // No search goes out after the screen has gone; the lists listen to the holders, so they go first.
    _debounceTimer->stop();
    // Left to the QWidget destructor, the page would be deleted after the unique_ptr members, and
    // the lists would outlive the holders they refer to.
    delete m_page;
    if (m_studentsBloc)
        m_studentsBloc->close();
    if (m_groupsBloc)
        m_groupsBloc->close();
}

void SearchScreen::render()
{
    // Runs at construction and on each centre change, so it must do nothing once the page exists.
    // A missing id and an empty one both count as no centre yet.
    if (m_page || m_center.centerId().value_or(QString()).isEmpty())
        return;
    m_studentsBloc = std::make_unique<StudentsBloc>(m_studentsRepository);
    // This screen waits for the pause in the typing itself, for both of its lists.
    m_studentsBloc->setSearchPause(0);
    m_studentsBloc->add(LoadStudents {});
    // buildPage() dereferences m_studentsBloc, so the holder has to be in place by now.
    m_page = buildPage();
    layout()->addWidget(m_page);
    m_waiting->hide();
}

QWidget *SearchScreen::buildPage()
{
    const AppStrings strings = AppStrings::of();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("searchPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);
    column->addWidget(buildField());

    _tabController = new QTabWidget;
    _tabController->setObjectName(QStringLiteral("searchTabs"));
    _tabController->setDocumentMode(true);
    const QColor muted = ThemeManager::instance().theme().components.muted;
    _tabController->addTab(
        new StudentsList(*m_studentsBloc), AppIcons::icon(AppIcon::school, muted), strings.students());
    // The groups tab is filled when it is first shown.
    auto *groupsPage = new QWidget;
    groupsPage->setObjectName(QStringLiteral("groupsTabPage"));
    new QVBoxLayout(groupsPage);
    groupsPage->layout()->setContentsMargins(0, 0, 0, 0);
    _tabController->addTab(groupsPage, AppIcons::icon(AppIcon::groups, muted), strings.groups());
    // A tab bar takes the focus by Tab but not by a click, so without this the caret would stay in
    // the field after a tab is clicked.
    connect(_tabController->tabBar(), &QTabBar::tabBarClicked, this, [this] {
        if (_searchController->hasFocus())
            _tabController->tabBar()->setFocus(Qt::MouseFocusReason);
    });
    connect(_tabController, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == groupsTab)
            ensureGroupsBloc();
    });
    column->addWidget(_tabController, 1);
    return page;
}

QWidget *SearchScreen::buildField()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("searchFieldFrame"));
    StyleRole::set(frame, StyleRole::searchBar);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(
        AppIcon::search, 20, ThemeManager::instance().theme().components.muted, devicePixelRatioF()));
    _searchController = new QLineEdit;
    _searchController->setObjectName(QStringLiteral("searchField"));
    _searchController->setPlaceholderText(AppStrings::of().search());
    _searchController->setAccessibleName(AppStrings::of().search());
    _searchController->setMinimumHeight(36);
    m_clearButton = new QToolButton;
    m_clearButton->setObjectName(QStringLiteral("searchClearButton"));
    m_clearButton->setIcon(AppIcons::icon(AppIcon::close, ThemeManager::instance().theme().components.muted));
    m_clearButton->setAutoRaise(true);
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->hide();
    row->addWidget(icon);
    row->addWidget(_searchController, 1);
    row->addWidget(m_clearButton);
    connect(_searchController, &QLineEdit::textChanged, this, &SearchScreen::_onSearchChanged);
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        // Emptying the field reports the change itself; an empty field still starts the pause.
        if (_searchController->text().isEmpty())
            _onSearchChanged(QString());
        else
            _searchController->clear();
    });
    return frame;
}

void SearchScreen::ensureGroupsBloc()
{
    // Reached both when the groups tab is shown and on each search that is sent, in whichever
    // order they come; later calls find the holder and return.
    if (m_groupsBloc)
        return;
    m_groupsBloc = std::make_unique<GroupsBloc>(m_groupsRepository);
    m_groupsList = new GroupsList(*m_groupsBloc);
    _tabController->widget(groupsTab)->layout()->addWidget(m_groupsList);
    m_groupsBloc->add(LoadGroups {});
}

void SearchScreen::_onSearchChanged(const QString &text)
{
    // One pending search at a time: a change within the pause replaces it.
    m_pendingText = text;
    // With 300 ms, typing "a" and 100 ms later "al" sends just "al", 400 ms after the first
    // letter.
    _debounceTimer->start(debounceMs, false);
}

void SearchScreen::sendSearch(const QString &text)
{
    // _lastQuery starts empty, so clearing a field before anything was searched sends nothing.
    // Typing a letter and deleting it within the pause ends here too.
    if (text == _lastQuery)
        return;
    _lastQuery = text;
    // The clear button follows the text that was last searched.
    m_clearButton->setVisible(!text.isEmpty());
    m_studentsBloc->add(SearchStudents { text });
    // On the first search this makes the holder, so LoadGroups is added before SearchGroups. As
    // each sent search passes here, a groups tab opened later needs no catching up with the text.
    ensureGroupsBloc();
    m_groupsBloc->add(SearchGroups { text });
}
