/*
 * Shows the groups as cards under a banner, insights, a search field and filter chips, and routes
 * what the user does to dialogs, pages or the bloc. Data flows one way: an action becomes an event
 * for m_bloc, the bloc reports a new state, and onStateChanged redraws the parts that differ from
 * m_drawn, the state last shown. Frame, header, search field and chip widget are built once;
 * insights and body are emptied and refilled. Dialogs and pages can outlive the screen, so their
 * continuations check a QPointer before touching it.
 */
#include "features/groups/presentation/groups_management/groups_management_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/widgets/responsive_utils.h"
#include "core/widgets/screen_util.h"
#include "features/groups/presentation/add_edit_group_dialog.h"
#include "features/groups/presentation/group_details/group_details_screen.h"
#include "features/groups/presentation/groups_management/card_entrance.h"
#include "features/groups/presentation/groups_management/group_card.h"
#include "features/groups/presentation/groups_management/groups_header.h"
#include "features/groups/presentation/groups_management/groups_insights_panel.h"
#include "features/groups/presentation/groups_management/groups_screen_style.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The page a card opens for its group.
QWidget *groupDetailsPage(const Group &group)
{
    return new GroupDetailsScreen(group);
}

// Puts a red warning sign before the question's title.
void markWithWarning(QDialog *dialog)
{
    // Null when the dialog has no layout or one that is not a box layout; the loop then skips each
    // label and the dialog stays as it was.
    auto *column = qobject_cast<QBoxLayout *>(dialog->layout());
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // The title is recognised by its style role, not its text or position. The first match
        // ends the search.
        if (!column
            || label->property(StyleRole::property).toString() != QLatin1String(StyleRole::dialogTitle))
            continue;
        auto *titleRow = new QWidget;
        auto *row = new QHBoxLayout(titleRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(
            GroupsScreenStyle::iconLabel(AppIcon::error, ToneColors::of(Tone::red).strong, 24, dialog));
        // The label must leave the column before it joins the new row. Added to the row first, it
        // would already be out of the column and replaceWidget would find nothing. replaceWidget
        // returns the old layout item, which the caller owns, hence the delete; the label itself
        // survives.
        delete column->replaceWidget(label, titleRow);
        row->addWidget(label, 1);
        return;
    }
}

} // namespace

// The order matters: widgets first, then the connections, then a first render, and the load events
// last, so that no answer from the bloc arrives before something listens. The services are kept
// for later dialogs, and the center provider, a QObject that cannot be copied, must outlive the
// screen.
GroupsManagementScreen::GroupsManagementScreen(
    GroupsScreenServices services, GroupsScreenPages pages, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_pages(std::move(pages))
    , m_bloc(services.groups, services.subjects, services.center)
    , m_entrance(new CardEntrance(this))
    , m_scroll(new QScrollArea)
    , m_header(new GroupsHeader)
    , m_insightsHost(new QVBoxLayout)
    , m_chips(new GroupsFilterChips)
    , m_search(new QLineEdit)
    , m_clearSearch(new QToolButton)
    , m_bodyHost(new QVBoxLayout)
    , m_fab(new AppButton(QStringLiteral("مجموعة جديدة"), AppButtonType::primary, AppButtonSize::large))
{
    setObjectName(QStringLiteral("groupsManagementScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("groupsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("groupsPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(ResponsiveUtils::getPagePadding(this));
    column->setSpacing(int(ScreenUtil::h(20)));
    column->addWidget(m_header);
    m_insightsHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_insightsHost);
    column->addWidget(buildSearchPanel());
    m_bodyHost->setContentsMargins(0, 0, 0, 0);
    m_bodyHost->setSpacing(int(ScreenUtil::h(12)));
    column->addLayout(m_bodyHost);
    // Takes the spare height when there are few cards, so they stay at the top instead of
    // spreading out.
    column->addStretch(1);
    // Room at the end, so that the floating button never covers the last card.
    column->addSpacing(m_fab->sizeHint().height() + 2 * fabMargin);
    // Done once the page has its layout, as QScrollArea requires for the page to be shown
    // properly. The scroll area then owns the page and what is in it.
    m_scroll->setWidget(page);

    m_fab->setObjectName(QStringLiteral("newGroupFab"));
    // A child of the screen but in no layout, so it floats over the scroll area and stays put
    // while the cards move. placeFab gives it size and position.
    m_fab->setParent(this);
    m_fab->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    m_fab->raise();

    connect(m_header, &GroupsHeader::qrRequested, this, &GroupsManagementScreen::openCentreQr);
    connect(m_header, &GroupsHeader::addRequested, this, &GroupsManagementScreen::_showAddGroupDialog);
    connect(
        m_header, &GroupsHeader::refreshRequested, this, [this] { m_bloc.add(LoadManagedGroups { true }); });
    connect(m_fab, &AppButton::clicked, this, &GroupsManagementScreen::_showAddGroupDialog);
    connect(m_chips, &GroupsFilterChips::filtersChosen, this, &GroupsManagementScreen::applyFilters);
    connect(&m_bloc, &GroupsManagementBloc::stateChanged, this, &GroupsManagementScreen::onStateChanged);
    // The list is read when the signal arrives, so the animation gets the slots of the latest
    // renderBody. A redraw on its own, as while typing a search, does not restart it.
    connect(&m_bloc, &GroupsManagementBloc::groupsLoaded, this, [this] { m_entrance->restart(m_cardSlots); });
    connect(&m_bloc, &GroupsManagementBloc::notice, this, &GroupsManagementScreen::onNotice);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on this screen or a widget inside it, and leaves the key free
    // for other parts of the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { m_bloc.add(LoadManagedGroups { true }); });
    // The grade chips follow the centre's stages.
    connect(&m_services.center, &CenterProvider::changed, this, &GroupsManagementScreen::renderChips);
    // Needs the full render, since insights, chips and cards take their colours when they are
    // built.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &GroupsManagementScreen::render);

    // Draws the bloc's initial state and stores it in m_drawn, which gives onStateChanged
    // something valid to compare with.
    render();
    m_bloc.add(LoadGroupSubjects {});
    m_bloc.add(LoadManagedGroups {});
}

GroupsManagementScreen::~GroupsManagementScreen() = default;

QList<Group> GroupsManagementScreen::_filteredGroups() const
{
    return m_bloc.state().shownGroups();
}

// Looks at all the loaded groups rather than shownGroups(), so the insights do not depend on what
// the card list leaves out.
QList<GroupInsight> GroupsManagementScreen::_analyzeGroups() const
{
    return GroupsInsights::analyze(m_bloc.state().groups);
}

GroupDialogServices GroupsManagementScreen::dialogServices() const
{
    return { m_services.groups, m_services.subjects, m_services.schedule, m_services.center };
}

// Passing no group asks the dialog for a new one. The callback goes through a QPointer because the
// screen may be destroyed before the user saves.
void GroupsManagementScreen::_showAddGroupDialog()
{
    QPointer<GroupsManagementScreen> self(this);
    AddEditGroupDialog::ask(dialogServices(), std::nullopt, this, [self] {
        if (self)
            self->m_bloc.add(ManagedGroupSaved { .created = true });
    });
}

// Same path as adding, but the dialog starts from the given group and the event says that nothing
// was created.
void GroupsManagementScreen::_showEditGroupDialog(const Group &group)
{
    QPointer<GroupsManagementScreen> self(this);
    AddEditGroupDialog::ask(dialogServices(), group, this, [self] {
        if (self)
            self->m_bloc.add(ManagedGroupSaved { .created = false });
    });
}

// Takes the group by value on purpose: a coroutine keeps parameters in its frame, whereas a
// reference to the card's group could dangle after the first suspension. Without a router it ends
// without opening anything.
QCoro::Task<> GroupsManagementScreen::_showGroupDetails(Group group)
{
    QPointer<GroupsManagementScreen> self(this);
    AppRouter *router = AppRouter::of(this);
    if (!router)
        co_return;
    // Whatever the page hands back, it may have changed the group.
    co_await router->pushPage(groupDetailsPage(group));
    // The screen may have been destroyed while the page was open. `this` must not be used after
    // the co_await without this check.
    if (self)
        self->m_bloc.add(LoadManagedGroups {});
}

// Does nothing if there is no router or no page factory was supplied. The factory runs after both
// checks, so no page is created that nobody would show. Unlike the details page, this one triggers
// no reload when it closes.
void GroupsManagementScreen::openAttendance(const Group &group)
{
    AppRouter *router = AppRouter::of(this);
    if (router && m_pages.liveAttendance)
        Async::start(router->pushPage(m_pages.liveAttendance(group)));
}

// Guarded in the same way as openAttendance, with a factory that needs no group.
void GroupsManagementScreen::openCentreQr()
{
    AppRouter *router = AppRouter::of(this);
    if (router && m_pages.centreQr)
        Async::start(router->pushPage(m_pages.centreQr()));
}

// Returns at once: open() does not block, and the deletion is requested later, if the user
// confirms. Cancelling sends no event.
void GroupsManagementScreen::_confirmDeleteGroup(const Group &group)
{
    const QString question = QStringLiteral("هل أنت متأكد من حذف مجموعة \"") + group.groupName
        + QStringLiteral("\"؟\n\nسيتم حذف جميع البيانات المرتبطة بها.");
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد الحذف"), question, QStringLiteral("إلغاء"),
        QStringLiteral("حذف"),
        { QStringLiteral("deleteGroupDialog"), QStringLiteral("deleteGroupQuestion"),
            QStringLiteral("cancelDeleteButton"), QStringLiteral("confirmDeleteButton") },
        true, this);
    // Each question creates a new dialog; without this attribute closed ones would pile up as
    // children of the screen until it is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    markWithWarning(dialog);
    // Holds a copy of the group, because the card that asked may be replaced by a redraw while the
    // question is open.
    connect(
        dialog, &ConfirmDialog::confirmed, this, [this, group] { m_bloc.add(DeleteManagedGroup { group }); });
    dialog->open();
}

// Success styling is reserved for the deleted notice; any other kind is shown as a failure.
void GroupsManagementScreen::onNotice(GroupsManagementNotice kind, const QString &message)
{
    SnackBar::show(this, message,
        kind == GroupsManagementNotice::deleted ? SnackBarKind::success : SnackBarKind::failure);
}

// Sends the choice to the bloc and draws nothing. The chips follow when the state comes back with
// the new filters.
void GroupsManagementScreen::applyFilters(const GroupFilters &filters)
{
    m_bloc.add(ChooseGroupFilters { filters });
}

// Gives each actionable kind its reaction: full groups lead to the dialog for a new group, the
// best group to its details, and groups needing students to a filter. Other kinds are ignored, so
// a new kind with an action needs a case here.
void GroupsManagementScreen::onInsightAction(const GroupInsight &insight)
{
    switch (insight.kind) {
    case GroupInsightKind::fullGroups:
        _showAddGroupDialog();
        return;
    case GroupInsightKind::bestGroup:
        // The group is optional; without one the tap has no effect.
        if (insight.group)
            Async::start(_showGroupDetails(*insight.group));
        return;
    case GroupInsightKind::groupsNeedingStudents: {
        // Starts from a copy of the current filters and changes the status alone, so a chosen
        // grade or subject stays. With a grade set and status full, the result is the same grade
        // with status active.
        GroupFilters active = m_bloc.state().filters;
        active.status = GroupStatus::active;
        applyFilters(active);
        return;
    }
    default:
        return;
    }
}

void GroupsManagementScreen::onSearchEdited(const QString &text)
{
    m_bloc.add(SearchManagedGroups { text });
}

// Redraws by difference, to avoid rebuilding every card on each change. Typing "ab" into an empty
// search shows the clear button and rebuilds the body, while header, insights and chips are left
// alone.
void GroupsManagementScreen::onStateChanged()
{
    const GroupsManagementState &state = m_bloc.state();
    const bool groupsChanged = state.groups != m_drawn.groups;
    if (groupsChanged) {
        m_header->setFigures(GroupsFigures::of(state.groups));
        renderInsights();
    }
    // A change of filters redraws the chips but not the cards, which follow the groups, the
    // loading flag and the search text.
    if (state.subjects != m_drawn.subjects || state.filters != m_drawn.filters)
        renderChips();
    m_clearSearch->setVisible(!state.searchText.isEmpty());
    if (groupsChanged || state.loading != m_drawn.loading || state.searchText != m_drawn.searchText)
        renderBody();
    // Stored last, because the comparisons above need the previous state.
    m_drawn = state;
}

// Redraws regardless of differences. m_drawn is updated too, so the next onStateChanged compares
// with what is really on screen.
void GroupsManagementScreen::render()
{
    m_drawn = m_bloc.state();
    m_header->setFigures(GroupsFigures::of(m_drawn.groups));
    renderInsights();
    renderChips();
    renderBody();
}

// Can be reached from a click on a button inside the panel being removed, hence clearLater. The
// space stays empty with no groups or no insights.
void GroupsManagementScreen::renderInsights()
{
    LayoutClearing::clearLater(m_insightsHost);
    if (m_bloc.state().groups.isEmpty())
        return;
    if (QWidget *panel = _buildSmartInsights())
        m_insightsHost->addWidget(panel);
}

// Reads grades from the center provider and the rest from the bloc, so it serves a change on
// either side.
void GroupsManagementScreen::renderChips()
{
    m_chips->showChoices(
        m_services.center.availableGrades(), m_bloc.state().subjects, m_bloc.state().filters);
}

// Shows exactly one of three things: the loading box, the empty state, or one card per shown
// group. Loading wins, so cards from before a reload are not shown during it.
void GroupsManagementScreen::renderBody()
{
    LayoutClearing::clearLater(m_bodyHost);
    // Must go together with clearing the host: the list holds plain pointers to the slots being
    // removed, and the entrance animation would otherwise receive stale ones.
    m_cardSlots.clear();
    if (m_bloc.state().loading) {
        auto *loading = new QWidget;
        loading->setObjectName(QStringLiteral("groupsLoading"));
        auto *column = new QVBoxLayout(loading);
        column->setContentsMargins(0, int(ScreenUtil::h(40)), 0, int(ScreenUtil::h(40)));
        auto *spinner = new LoadingIndicator;
        spinner->setFixedHeight(64);
        column->addWidget(spinner);
        auto *text = new QLabel(QStringLiteral("جاري التحميل..."));
        text->setObjectName(QStringLiteral("groupsLoadingText"));
        text->setAlignment(Qt::AlignCenter);
        StyleRole::set(text, StyleRole::mutedText);
        column->addWidget(text);
        m_bodyHost->addWidget(loading);
        return;
    }
    const QList<Group> shown = _filteredGroups();
    if (shown.isEmpty()) {
        m_bodyHost->addWidget(_buildEmptyState());
        return;
    }
    // The card sits inside a slot, which is what the animation works on. Slots are stored in
    // display order.
    for (const Group &group : shown) {
        auto *slot = new EntranceSlot(_buildGroupCard(group));
        m_cardSlots.append(slot);
        m_bodyHost->addWidget(slot);
    }
}

// Called once, from the constructor. Since the field is never rebuilt, the user keeps focus and
// cursor while the cards below change with each letter.
QWidget *GroupsManagementScreen::buildSearchPanel()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("groupsSearchPanel"));
    StyleRole::set(panel, StyleRole::card);
    auto *column = new QVBoxLayout(panel);
    const int pad = int(ScreenUtil::w(16));
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(12);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_search->setObjectName(QStringLiteral("groupsSearchField"));
    m_search->setPlaceholderText(QStringLiteral("🔍 ابحث عن مجموعة، معلم، أو مادة..."));
    m_search->setAccessibleName(QStringLiteral("ابحث عن مجموعة، معلم، أو مادة"));
    m_search->setMinimumHeight(44);
    auto *searchIcon = new QLabel;
    searchIcon->setPixmap(
        AppIcons::pixmap(AppIcon::search, 20, ToneColors::of(Tone::grey).strong, devicePixelRatioF()));
    row->addWidget(searchIcon);
    row->addWidget(m_search, 1);
    m_clearSearch->setObjectName(QStringLiteral("clearSearchButton"));
    m_clearSearch->setIcon(AppIcons::icon(AppIcon::close, ToneColors::of(Tone::grey).strong));
    m_clearSearch->setIconSize(QSize(18, 18));
    m_clearSearch->setAutoRaise(true);
    m_clearSearch->setToolTip(QStringLiteral("مسح"));
    m_clearSearch->setAccessibleName(m_clearSearch->toolTip());
    // The field starts empty; from then on onStateChanged shows the button while the state has a
    // search text.
    m_clearSearch->setVisible(false);
    row->addWidget(m_clearSearch);
    column->addLayout(row);
    column->addWidget(m_chips);

    // textChanged, unlike textEdited, also fires when the text is changed by code. The clear
    // button relies on that: it empties the field, this sends an empty search, and the new state
    // hides the button.
    connect(m_search, &QLineEdit::textChanged, this, &GroupsManagementScreen::onSearchEdited);
    connect(m_clearSearch, &QToolButton::clicked, m_search, &QLineEdit::clear);
    return panel;
}

// Returns nullptr when the analysis finds nothing, so the caller must check before adding it.
QWidget *GroupsManagementScreen::_buildSmartInsights()
{
    const QList<GroupInsight> insights = _analyzeGroups();
    if (insights.isEmpty())
        return nullptr;
    auto *panel = new GroupsInsightsPanel(insights);
    connect(panel, &GroupsInsightsPanel::actionTriggered, this, &GroupsManagementScreen::onInsightAction);
    return panel;
}

// Built afresh by renderBody each time it is needed. Its button opens the same dialog as the
// header and the floating button.
QWidget *GroupsManagementScreen::_buildEmptyState()
{
    const ToneColors blue = ToneColors::of(Tone::blue);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("groupsEmptyState"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, int(ScreenUtil::h(40)), 0, int(ScreenUtil::h(40)));
    column->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::groups, 48, blue.strong, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    // A 96 px square with a corner radius of 48, half its side, appears as a circle.
    icon->setFixedSize(96, 96);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;").arg(blue.tint.name()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("لا توجد مجموعات بعد"));
    title->setObjectName(QStringLiteral("groupsEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(int(ScreenUtil::sp(18))));
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("ابدأ بإنشاء أول مجموعة لتنظيم طلابك"));
    hint->setObjectName(QStringLiteral("groupsEmptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    StyleRole::set(hint, StyleRole::mutedText);
    column->addWidget(hint);
    auto *create = new AppButton(QStringLiteral("إنشاء مجموعة جديدة"), AppButtonType::primary);
    create->setObjectName(QStringLiteral("emptyCreateButton"));
    create->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    connect(create, &AppButton::clicked, this, &GroupsManagementScreen::_showAddGroupDialog);
    column->addWidget(create, 0, Qt::AlignHCenter);
    return box;
}

// The card reports choices and this connects them to the screen. Opening goes through a lambda
// because _showGroupDetails is a coroutine that Async::start has to launch; the other handlers are
// ordinary methods.
QWidget *GroupsManagementScreen::_buildGroupCard(const Group &group)
{
    auto *card = new GroupCard(group);
    connect(card, &GroupCard::opened, this,
        [this](const Group &chosen) { Async::start(_showGroupDetails(chosen)); });
    connect(card, &GroupCard::attendanceRequested, this, &GroupsManagementScreen::openAttendance);
    connect(card, &GroupCard::editRequested, this, &GroupsManagementScreen::_showEditGroupDialog);
    connect(card, &GroupCard::deleteRequested, this, &GroupsManagementScreen::_confirmDeleteGroup);
    return card;
}

// No layout manages the floating button, so it has to be placed again whenever the screen changes
// size.
void GroupsManagementScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

// Computes the position from the screen's size and the button's size hint. With a width of 800, a
// button of 160, a margin of 16 and a scroll bar of 12, x is 800 - 160 - 16 - 12 = 612 from left
// to right, and 16 + 12 = 28 from right to left.
void GroupsManagementScreen::placeFab()
{
    const QSize size = m_fab->sizeHint();
    m_fab->resize(size);
    // At the end corner of the reading direction, clear of the scroll bar.
    const int scrollBar
        = m_scroll->verticalScrollBar()->isVisible() ? m_scroll->verticalScrollBar()->width() : 0;
    const int x = layoutDirection() == Qt::RightToLeft ? fabMargin + scrollBar
                                                       : width() - size.width() - fabMargin - scrollBar;
    m_fab->move(x, height() - size.height() - fabMargin);
    m_fab->raise();
}
