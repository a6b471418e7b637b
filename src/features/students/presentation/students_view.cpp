/*
 * Turns the state holder's states into the roster page and the user's actions into events for it.
 * Header, bar, table and scroll bars signal this view, which adds an event to the holder; the
 * resulting state comes back through stateChanged and render() draws the whole page from it. Edits
 * and deletions also report through changeFinished, which only shows a message. Opening a student,
 * adding one and exporting go to the router and the share service instead. buildUi() has to run
 * before anything else touches the child widgets.
 */
#include "features/students/presentation/students_view.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/app_typography.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "features/reports/data/report_export_service.h"
#include "features/students/bloc/students_bloc.h"
#include "features/students/presentation/roster_table.h"
#include "features/students/presentation/student_delete_dialog.h"
#include "features/students/presentation/student_edit_dialog.h"
#include "features/students/presentation/student_row.h"
#include "features/students/presentation/students_header.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/share_service.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/search_filter_bar.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The keys "stage" and "status" must match those in activeFilters() and onFiltersApplied(). The
// first option of each has an empty key, which onFiltersApplied() reads as no filter. A grade's
// name serves as both key and label, so the stage filter compares with the same text in either
// language.
QList<FilterOption> filterOptions()
{
    const AppStrings strings = AppStrings::of();
    FilterOption stage { QStringLiteral("stage"), AppStrings::of().pick(u"المرحلة", u"Stage"),
        FilterType::dropdown, { { QString(), strings.all() } } };
    for (const QString &grade : EducationalStages::allGrades())
        stage.options.append({ grade, grade });
    FilterOption status { QStringLiteral("status"), AppStrings::of().pick(u"الحالة", u"Status"),
        FilterType::dropdown,
        { { QString(), AppStrings::of().pick(u"الكل", u"All") },
            { QStringLiteral("active"), strings.active() },
            { QStringLiteral("suspended"), strings.suspended() },
            { QStringLiteral("overdue"), strings.overdue() } } };
    return { stage, status };
}

// The keys travel unchanged into SortStudents, so renaming one here also changes what the state
// holder receives.
QList<SortOption> sortOptions()
{
    return { { QStringLiteral("name"), AppStrings::of().pick(u"اسم الطالب", u"Student Name"), true },
        { QStringLiteral("stage"), AppStrings::of().pick(u"المرحلة", u"Stage"), true },
        { QStringLiteral("created_at"), AppStrings::of().registrationDate(), true } };
}

// An absent key and a value of another type both give an empty text, so std::get cannot throw
// here.
QString textOf(const FilterValues &values, const QString &key)
{
    const auto value = values.constFind(key);
    if (value == values.constEnd() || !std::holds_alternative<QString>(*value))
        return {};
    return std::get<QString>(*value);
}

} // namespace

StudentsView::StudentsView(StudentsBloc &bloc, RosterOffers offered, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("studentsView"));
    buildUi();
    m_header->setAddOffered(offered.add);
    m_table->setAddOffered(offered.add);
    m_table->setChangesOffered(offered.edit, offered.remove);
    // Connected before the first render() below, which is needed because the signal reports
    // changes, not the state the holder already has.
    connect(&m_bloc, &StudentsBloc::stateChanged, this, &StudentsView::onStateChanged);
    connect(&m_bloc, &StudentsBloc::changeFinished, this, &StudentsView::onChangeFinished);
    connect(&m_bloc, &StudentsBloc::invitationCodesRead, this, [this](const InvitationCodesOutcome &outcome) {
        // The codes arrive separately from the request, and the student may have no row by then;
        // such an answer is dropped.
        if (StudentRow *row = m_table->rowOf(outcome.studentId))
            row->showInvitationCodes(outcome);
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentsView::retranslate);
    render(m_bloc.state());
}

// The widgets are created without parents; the layouts and the scroll area adopt them, so this
// view ends up owning them all. The stack shows either the spinner or the page.
void StudentsView::buildUi()
{
    m_spinner = new LoadingIndicator;
    m_spinner->setObjectName(QStringLiteral("studentsSpinner"));

    m_header = new StudentsHeader;
    m_bar = new SearchFilterBar(AppStrings::of().searchByNameOrPhone());
    m_bar->setObjectName(QStringLiteral("studentsFilterBar"));
    m_table = new RosterTable;
    m_loadMoreSpinner = new LoadingIndicator;
    m_loadMoreSpinner->setObjectName(QStringLiteral("loadMoreSpinner"));
    m_loadMoreSpinner->setFixedHeight(56);
    m_allShown = new QLabel;
    m_allShown->setObjectName(QStringLiteral("allResultsShown"));
    m_allShown->setAlignment(Qt::AlignCenter);
    m_allShown->setFont(AppTypography::bodyMediumStyle().font());

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("studentsPageContent"));
    auto *column = new QVBoxLayout(content);
    const int margin = qRound(ScreenUtil::w(24));
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(16);
    column->addWidget(m_header);
    column->addWidget(m_bar);
    column->addWidget(m_table);
    column->addWidget(m_loadMoreSpinner);
    column->addWidget(m_allShown);
    column->addStretch();

    m_page = new QScrollArea;
    m_page->setObjectName(QStringLiteral("studentsPage"));
    m_page->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. With the page's own horizontal bar off, sideways
    // scrolling is left to the table's strip.
    m_page->setWidgetResizable(true);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page->setWidget(content);

    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_page);

    // Every scroll the user makes is tested, also one that cannot move a page shorter than the
    // window (the page counts as scrollable then, as a touch list is).
    connect(m_page->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
        [this] { onScrolled(m_page->verticalScrollBar()); });
    QScrollBar *sideways = m_table->strip()->horizontalScrollBar();
    connect(sideways, &QAbstractSlider::actionTriggered, this, [this, sideways] { onScrolled(sideways); });

    auto *reload = new QShortcut(QKeySequence::Refresh, this);
    // Limits the key to when focus is in this view or one of its children, rather than anywhere in
    // the window.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &StudentsView::refresh);
    connect(m_header, &StudentsHeader::refreshClicked, this, &StudentsView::refresh);
    connect(m_header, &StudentsHeader::exportClicked, this, &StudentsView::exportPdf);
    connect(m_header, &StudentsHeader::addClicked, this, [this] { Async::start(openAddStudent()); });
    connect(m_table, &RosterTable::addRequested, this, [this] { Async::start(openAddStudent()); });
    connect(m_table, &RosterTable::invitationCodesRequested, this,
        [this](const Student &student) { m_bloc.add(ShowInvitationCodes { student.id }); });
    connect(m_table, &RosterTable::viewRequested, this, &StudentsView::viewStudent);
    connect(m_table, &RosterTable::editRequested, this, &StudentsView::editStudent);
    connect(m_table, &RosterTable::deleteRequested, this, &StudentsView::deleteStudent);
    connect(m_bar, &SearchFilterBar::searchChanged, this, &StudentsView::onSearchChanged);
    connect(m_bar, &SearchFilterBar::filtersApplied, this, &StudentsView::onFiltersApplied);
    connect(m_bar, &SearchFilterBar::filtersCleared, this, [this] { m_bloc.add(FilterStudents {}); });
    connect(m_bar, &SearchFilterBar::sortChanged, this, [this](const SortOption &option) {
        m_bloc.add(SortStudents { option.key, true });
    });
}

FilterValues StudentsView::activeFilters(const StudentsState &state)
{
    return { { QStringLiteral("status"), state.statusFilter ? enumName(*state.statusFilter) : QString() },
        { QStringLiteral("stage"), state.stageFilter.value_or(QString()) } };
}

// Safe to repeat with the same state: retranslate() does so to renew texts and colours. Messages
// are kept out of here, otherwise a theme change would show an old failure again.
void StudentsView::render(const StudentsState &state)
{
    m_shown = state;
    // Only a load with nothing to show hides the page. A reload over, say, 20 students leaves them
    // in view until the new state comes.
    const bool spinnerOnly = state.status == StudentsStatus::loading && state.students.isEmpty();
    m_stack->setCurrentWidget(spinnerOnly ? static_cast<QWidget *>(m_spinner) : m_page);

    const RosterCounts figures = state.figures();
    m_header->setFigures(figures.total, figures.active, figures.overdue);
    // Set on each render because the option labels depend on the current language.
    m_bar->setFilterOptions(filterOptions());
    m_bar->setSortOptions(sortOptions());
    m_bar->setActiveFilters(activeFilters(state));
    m_table->setStudents(state.filteredStudents);
    m_loadMoreSpinner->setVisible(state.isLoadingMore);
    m_allShown->setText(AppStrings::of().pick(u"ظهرت جميع النتائج", u"All results shown"));
    // Reaching the end is not enough: an empty roster would otherwise announce its results.
    m_allShown->setVisible(state.hasReachedMax && !state.students.isEmpty());
    QPalette muted = m_allShown->palette();
    muted.setColor(QPalette::WindowText, ThemeManager::instance().theme().components.muted);
    m_allShown->setPalette(muted);
}

// The hint text is otherwise set only in buildUi(), so it is renewed here. Header and table redraw
// their own texts first, then render() renews the options, the end label and its colour.
void StudentsView::retranslate()
{
    m_bar->setHintText(AppStrings::of().searchByNameOrPhone());
    m_header->render();
    m_table->render();
    render(m_bloc.state());
}

void StudentsView::onStateChanged()
{
    const StudentsState &state = m_bloc.state();
    render(state);
    // Tested on every state change, so each further state that still has the failure status shows
    // the message again.
    if (state.status == StudentsStatus::failure) {
        SnackBar::show(
            this, state.errorMessage.value_or(AppStrings::of().errorOccurred()), SnackBarKind::failure);
    }
}

void StudentsView::onScrolled(QScrollBar *bar)
{
    // Qt emits actionTriggered after moving the slider position but before updating value(), so
    // value() would be one step behind. With a maximum of 1000, position 799 returns and 800 goes
    // on. On a page that cannot move, the maximum is 0 and 0 is not below -200, so the test
    // passes.
    if (bar->sliderPosition() < bar->maximum() - loadMoreDistance)
        return;
    // Scrolling fires many times near the end; once a state with isLoadingMore has been drawn,
    // further scrolls add no event.
    if (m_shown.hasReachedMax || m_shown.isLoadingMore)
        return;
    m_bloc.add(LoadMoreStudents {});
}

void StudentsView::refresh()
{
    m_bloc.add(LoadStudents { true });
}

// m_lastSearch starts unset, which equals no text, so even a first report of an empty text is sent
// on.
void StudentsView::onSearchChanged(const QString &text)
{
    // The bar reports cursor moves too; only a new text is a new search.
    if (m_lastSearch == text)
        return;
    m_lastSearch = text;
    m_bloc.add(SearchStudents { text });
}

// The reverse of activeFilters(): status "overdue" with an empty stage becomes the overdue status
// and an unset stage. Both filters are sent together, so the event replaces the pair.
void StudentsView::onFiltersApplied(const FilterValues &values)
{
    const QString statusText = textOf(values, QStringLiteral("status"));
    std::optional<StudentStatus> status;
    // Only the names offered by filterOptions() are converted; an empty or other text leaves the
    // status unset.
    if (statusText == u"active" || statusText == u"suspended" || statusText == u"overdue")
        status = enumFromName<StudentStatus>(statusText);
    const QString stageText = textOf(values, QStringLiteral("stage"));
    std::optional<QString> stage;
    if (!stageText.isEmpty())
        stage = stageText;
    m_bloc.add(FilterStudents { status, stage });
}

// An error ends the report whatever the kind. Without one, every kind but updated is announced as
// a deletion, so a new kind needs its own branch.
void StudentsView::onChangeFinished(const StudentChangeOutcome &outcome)
{
    const AppStrings strings = AppStrings::of();
    if (outcome.error) {
        SnackBar::show(this, *outcome.error, SnackBarKind::failure);
        return;
    }
    if (outcome.kind == StudentChangeOutcome::Kind::updated)
        SnackBar::show(this, strings.studentUpdated(), SnackBarKind::success);
    else
        SnackBar::show(this, strings.studentDeleted() + QStringLiteral(": ") + outcome.studentName,
            SnackBarKind::success);
}

void StudentsView::exportPdf()
{
    const AppStrings strings = AppStrings::of();
    // The export holds the rows that pass the current filter, not the whole centre; pages not yet
    // read are missing from it.
    const QList<Student> shown = m_bloc.state().filteredStudents;
    if (shown.isEmpty()) {
        SnackBar::show(this, AppStrings::of().pick(u"لا يوجد طلاب", u"No students"));
        return;
    }
    SnackBar::show(this, strings.loading());
    // Covers both making the PDF and handing it over, so a failure in either ends in a message
    // rather than leaving the slot as an exception.
    try {
        const QByteArray pdf = ReportExportService::generateStudentListPdf(shown);
        ShareService::instance().sharePdf(pdf, QStringLiteral("students_list_"),
            QString::number(Clock::instance().now().toMSecsSinceEpoch()));
    } catch (...) {
        const QString reason = UserFacingError::current();
        SnackBar::show(this,
            reason == strings.errorOccurred() ? reason
                                              : strings.errorOccurred() + QStringLiteral(": ") + reason,
            SnackBarKind::failure);
    }
}

void StudentsView::editStudent(const Student &student)
{
    StudentEditDialog::open(
        this, student, [this](const Student &edited) { m_bloc.add(UpdateStudent { edited }); });
}

void StudentsView::deleteStudent(const Student &student)
{
    // The id is copied because the callback runs later, when the row's student that the reference
    // names may be gone.
    const QString id = student.id;
    StudentDeleteDialog::open(this, student.name, [this, id] { m_bloc.add(DeleteStudent { id }); });
}

// Without a router above this widget nothing happens. Unlike openAddStudent(), the roster is not
// reloaded on return.
void StudentsView::viewStudent(const Student &student)
{
    if (AppRouter *router = AppRouter::of(this))
        Async::start(
            router->pushNamed(QStringLiteral("studentDetails"), { { QStringLiteral("id"), student.id } }));
}

QCoro::Task<> StudentsView::openAddStudent()
{
    AppRouter *router = AppRouter::of(this);
    if (!router)
        co_return;
    // The view can be destroyed while the add page is open. The guard turns null then, and m_bloc
    // must not be reached through a dead view.
    QPointer<StudentsView> alive(this);
    co_await router->pushNamed(QStringLiteral("addStudent"));
    // The add page goes back to the roster without a result after saving, so any close reloads.
    if (alive)
        m_bloc.add(LoadStudents { true });
}
