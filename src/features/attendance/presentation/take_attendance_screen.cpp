/*
 * Leads from a day, through one of its sessions, to marking the students and saving the marks.
 * Each control sends an event to m_bloc, and each new state comes back through onState(), which
 * first redraws the page and then shows any message the change calls for. render() picks one page
 * of the m_main stack from the step and the lists in the state. The m_last fields remember what
 * giveFeedback() has already seen, so an unchanged step or error is not announced twice. A saved
 * sheet ends with a move to the attendance log.
 */
#include "features/attendance/presentation/take_attendance_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/attendance/bloc/attendance_bloc.h"
#include "features/attendance/presentation/attendance_session_card.h"
#include "features/attendance/presentation/marking_panel.h"
#include "features/attendance/presentation/marking_stats_bar.h"
#include "platform/clock.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/back_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

// Where a successful save leads.
const QString logRoute = QStringLiteral("/attendance");
// These two dates limit the picker dialog only; the day arrows can go beyond them.
const QDate firstPickable(2020, 1, 1);
const QDate lastPickable(2030, 1, 1);

// Builds a page with an icon above a muted line of text. The name is also the prefix for its
// parts, so "noSessions" yields "noSessionsIcon" and "noSessionsText". The page is returned
// without a parent, and adding it to a layout gives it an owner.
QWidget *centredMessage(AppIcon icon, const QString &text, const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignCenter);
    auto *picture = new QLabel;
    picture->setObjectName(name + QStringLiteral("Icon"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(
        AppIcons::pixmap(icon, 64, ToneColors::of(Tone::grey).strong, page->devicePixelRatioF()));
    column->addWidget(picture);
    auto *label = new QLabel(text);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    StyleRole::set(label, StyleRole::mutedText);
    column->addWidget(label);
    return page;
}

} // namespace

// m_groupId is set before buildUi() runs, because the top bar depends on it to decide whether to
// show a back button. The bloc is a child of this widget and is deleted with it.
TakeAttendanceScreen::TakeAttendanceScreen(
    Repositories repositories, CenterProvider &center, std::optional<QString> groupId, QWidget *parent)
    : QWidget(parent)
    , m_groupId(std::move(groupId))
    , m_center(center)
    , m_bloc(new AttendanceBloc(
          repositories.attendance, repositories.groups, repositories.schedule, repositories.students, this))
{
    setObjectName(QStringLiteral("takeAttendanceScreen"));
    buildUi();
    connect(m_bloc, &StateHolderBase::stateChanged, this, &TakeAttendanceScreen::onState);
    // Connected to render() alone and not to onState(): a change of theme needs new colours, but
    // must not pass through the feedback step.
    connect(
        &ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { render(m_bloc->state()); });
    // Draws the initial state before any event is sent, which fills the date button and picks a
    // page of the stack.
    render(m_bloc->state());
    // Starts on the current moment with no session chosen. The group is passed as it was given,
    // possibly none.
    m_bloc->add(SetAttendanceContext { Clock::instance().now(), std::nullopt, m_groupId });
}

TakeAttendanceScreen::~TakeAttendanceScreen() = default;

void TakeAttendanceScreen::buildUi()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 12);
    bodyColumn->setSpacing(12);
    bodyColumn->addWidget(buildDateBar());
    m_stats = new MarkingStatsBar;
    bodyColumn->addWidget(m_stats);

    auto *mainArea = new QWidget;
    // The pages are built once and then switched by render(), so the order in which they are added
    // carries no meaning beyond the page shown before the first draw.
    m_main = new QStackedLayout(mainArea);
    m_spinnerPage = new LoadingIndicator;
    m_spinnerPage->setObjectName(QStringLiteral("submittingSpinner"));
    m_main->addWidget(m_spinnerPage);
    m_noSessionsPage
        = centredMessage(AppIcon::calendar, AppStrings::of().noSessionsToday(), QStringLiteral("noSessions"));
    m_main->addWidget(m_noSessionsPage);

    auto *sessionsScroll = new QScrollArea;
    sessionsScroll->setObjectName(QStringLiteral("sessionsList"));
    sessionsScroll->setWidgetResizable(true);
    sessionsScroll->setFrameShape(QFrame::NoFrame);
    auto *sessionsBox = new QWidget;
    m_sessionsList = new QVBoxLayout(sessionsBox);
    m_sessionsList->setContentsMargins(0, 0, 0, 0);
    m_sessionsList->setSpacing(10);
    sessionsScroll->setWidget(sessionsBox);
    m_sessionsPage = sessionsScroll;
    m_main->addWidget(m_sessionsPage);

    m_blankPage = new QWidget;
    m_main->addWidget(m_blankPage);
    m_noStudentsPage
        = centredMessage(AppIcon::person, AppStrings::of().noStudents(), QStringLiteral("noStudents"));
    m_main->addWidget(m_noStudentsPage);
    m_marking = new MarkingPanel(m_center);
    m_main->addWidget(m_marking);
    bodyColumn->addWidget(mainArea, 1);
    column->addWidget(body, 1);
    column->addWidget(buildSaveBar());

    // The panel only reports what was asked for; the bloc changes the marks, and the panel is
    // redrawn from the resulting state. The flag separates the two present commands: true for the
    // remaining students, false for all of them.
    connect(m_marking, &MarkingPanel::markRemainingPresent, this,
        [this] { m_bloc->add(MarkPresentChecked { true }); });
    connect(m_marking, &MarkingPanel::markAllPresent, this,
        [this] { m_bloc->add(MarkPresentChecked { false }); });
    connect(m_marking, &MarkingPanel::markAllAbsent, this,
        [this] { m_bloc->add(MarkAllStudents { AttendanceStatus::absent }); });
    connect(m_marking, &MarkingPanel::clearMarks, this, [this] { m_bloc->add(ClearAllMarks {}); });
    connect(m_marking, &MarkingPanel::statusChosen, this,
        [this](const QString &studentId, AttendanceStatus status) {
            m_bloc->add(UpdateStudentStatus { studentId, status });
        });
}

QWidget *TakeAttendanceScreen::buildTopBar()
{
    const AppStrings strings = AppStrings::of();
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("takeAttendanceBar"));
    StyleRole::set(bar, StyleRole::topBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    // Pushed over a group's page, the screen brings its own way back; the shell has none.
    if (m_groupId) {
        row->addWidget(
            new BackButton(this, ToneColors::of(Tone::grey).strong, strings.pick(u"رجوع", u"Back")));
    }
    auto *title = new QLabel(strings.takeAttendance());
    title->setObjectName(QStringLiteral("takeAttendanceTitle"));
    StyleRole::set(title, StyleRole::topBarTitle);
    row->addWidget(title, 1);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(true);
    refresh->setToolTip(strings.pick(u"تحديث", u"Refresh"));
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setIcon(AppIcons::icon(AppIcon::refresh, ToneColors::of(Tone::grey).strong));
    // Asks again for the day and group held in the state, not for today, so a refresh on another
    // day stays on that day. No session is passed along.
    connect(refresh, &QToolButton::clicked, this, [this] {
        const AttendanceState &state = m_bloc->state();
        m_bloc->add(SetAttendanceContext { state.selectedDate, std::nullopt, state.selectedGroupId });
    });
    row->addWidget(refresh);
    return bar;
}

QWidget *TakeAttendanceScreen::buildDateBar()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("dateBar"));
    StyleRole::set(bar, StyleRole::card);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    // Read once while building and used for both arrows, which are mirrored together: in a
    // right-to-left layout the previous day sits on the right and the next day on the left.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QColor grey = ToneColors::of(Tone::grey).strong;
    // The previous day stands at the start side, so its arrow points there.
    auto *previous = new QToolButton;
    previous->setObjectName(QStringLiteral("previousDayButton"));
    previous->setAutoRaise(true);
    previous->setIcon(AppIcons::icon(rightToLeft ? AppIcon::arrowForward : AppIcon::arrowBack, grey));
    previous->setAccessibleName(AppStrings::of().pick(u"اليوم السابق", u"Previous day"));
    previous->setToolTip(previous->accessibleName());
    connect(previous, &QToolButton::clicked, this, [this] { moveDay(-1); });
    row->addWidget(previous);
    row->addStretch(1);
    m_dateButton = new QToolButton;
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setAutoRaise(true);
    m_dateButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_dateButton->setIcon(AppIcons::icon(AppIcon::calendar, QColor(0x3B, 0x82, 0xF6)));
    m_dateButton->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    connect(m_dateButton, &QToolButton::clicked, this, &TakeAttendanceScreen::pickDate);
    row->addWidget(m_dateButton);
    // Created for whatever day comes first; render() shows or hides it by the date.
    m_todayTag = new QLabel(AppStrings::of().today());
    m_todayTag->setObjectName(QStringLiteral("todayTag"));
    row->addWidget(m_todayTag);
    row->addStretch(1);
    auto *next = new QToolButton;
    next->setObjectName(QStringLiteral("nextDayButton"));
    next->setAutoRaise(true);
    next->setIcon(AppIcons::icon(rightToLeft ? AppIcon::arrowBack : AppIcon::arrowForward, grey));
    next->setAccessibleName(AppStrings::of().pick(u"اليوم التالي", u"Next day"));
    next->setToolTip(next->accessibleName());
    connect(next, &QToolButton::clicked, this, [this] { moveDay(1); });
    row->addWidget(next);
    return bar;
}

QWidget *TakeAttendanceScreen::buildSaveBar()
{
    // Kept in a member because render() shows the bar only during the marking step.
    m_saveBar = new QFrame;
    m_saveBar->setObjectName(QStringLiteral("saveBar"));
    StyleRole::set(m_saveBar, StyleRole::card);
    auto *row = new QHBoxLayout(m_saveBar);
    row->setContentsMargins(16, 10, 16, 10);
    auto *save
        = new AppButton(AppStrings::of().saveAttendance(), AppButtonType::primary, AppButtonSize::medium);
    save->setObjectName(QStringLiteral("saveAttendanceButton"));
    save->setIcon(AppIcons::icon(AppIcon::check, Qt::white));
    save->setIconPosition(IconPosition::left);
    save->setFullWidth(true);
    connect(save, &AppButton::clicked, this, [this] { m_bloc->add(SubmitAttendance {}); });
    row->addWidget(save);
    return m_saveBar;
}

// Draws before giving feedback, since feedback on a successful save ends in a change of route and
// should be the last thing done with the state.
void TakeAttendanceScreen::onState()
{
    const AttendanceState &state = m_bloc->state();
    render(state);
    giveFeedback(state);
}

// Compares the state with the one seen before and announces only what is new. Many states differ
// in the marks alone, and those pass through silently.
void TakeAttendanceScreen::giveFeedback(const AttendanceState &state)
{
    // A change of bulkPresentMarks tells that a bulk command has run; the number of blocked
    // students alone could not, as it may be the same twice. If the value goes from 1 to 2 with 3
    // students still blocked, the warning appears again, while a later state with the value still
    // at 2 stays quiet.
    if (state.bulkPresentMarks != m_lastBulkMark) {
        m_lastBulkMark = state.bulkPresentMarks;
        if (state.blockedLeftWaiting > 0)
            SnackBar::show(this,
                QStringLiteral("⚠️ لم يُسجَّل حضور %1 طالب موقف للدين")
                    .arg(state.blockedLeftWaiting),
                SnackBarKind::warning);
    }
    // Both comparisons are made before the remembered values are overwritten, and those are
    // updated before any return, so the next state is compared with this one whichever way the
    // method ends.
    const bool stepChanged = state.step != m_lastStep;
    const bool errorChanged = state.errorMessage != m_lastError;
    m_lastStep = state.step;
    m_lastError = state.errorMessage;
    if (!stepChanged && !errorChanged)
        return;
    if (stepChanged && state.step == AttendanceStep::success) {
        SnackBar::show(this, AppStrings::of().attendanceSaved(), SnackBarKind::success);
        if (AppRouter *router = AppRouter::of(this))
            router->go(logRoute);
        // A message left from an earlier failure must not cover the confirmation.
        return;
    }
    // An old message is held back while a new save is under way. If that save fails with the same
    // text, the step has changed on leaving "submitting", so the message is shown again although
    // the text has not.
    if (state.errorMessage && state.step != AttendanceStep::submitting)
        SnackBar::show(this, *state.errorMessage, SnackBarKind::failure);
}

// Sets the whole page from the given state and shows no messages, so it can be repeated for the
// same state, as a change of theme does.
void TakeAttendanceScreen::render(const AttendanceState &state)
{
    const QDate shown = state.selectedDate.date();
    m_dateButton->setText(shown.toString(QStringLiteral("d/M/yyyy")));
    // Only the dates are compared, not the times, and the current day is read afresh on each draw.
    m_todayTag->setVisible(shown == Clock::instance().now().date());
    const ToneColors blue = ToneColors::of(Tone::blue);
    m_todayTag->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;"
                       " font-size: 12px; font-weight: bold;")
            .arg(blue.tint.name(), blue.deep.name()));

    const bool marking = state.step == AttendanceStep::marking;
    // A new day or a refresh lists its students afresh, billing included.
    if (state.step == AttendanceStep::selectingContext)
        m_marking->forgetRows();
    // The statistics and the save button belong to the marking step, and they remain visible there
    // even when the session has no students.
    m_stats->setVisible(marking);
    m_saveBar->setVisible(marking);
    if (marking)
        m_stats->render(state);

    // The order of the cases matters. Submitting comes first and hides everything else behind the
    // spinner. An empty list of sessions counts as "no sessions" only while the context is being
    // selected. Steps not named here, such as success, get the blank page. In the marking step, 0
    // students lead to the message and 1 or more to the panel.
    if (state.step == AttendanceStep::submitting) {
        m_main->setCurrentWidget(m_spinnerPage);
    } else if (state.availableSessions.isEmpty() && state.step == AttendanceStep::selectingContext) {
        m_main->setCurrentWidget(m_noSessionsPage);
    } else if (state.step == AttendanceStep::selectingContext
        || state.step == AttendanceStep::selectingSession) {
        renderSessions(state);
        m_main->setCurrentWidget(m_sessionsPage);
    } else if (!marking) {
        m_main->setCurrentWidget(m_blankPage);
    } else if (state.students.isEmpty()) {
        m_main->setCurrentWidget(m_noStudentsPage);
    } else {
        // Filled before it is brought to the front, so the panel does not appear with its earlier
        // contents.
        m_marking->render(state);
        m_main->setCurrentWidget(m_marking);
    }
}

// Rebuilds the whole list for each state that shows it, heading and closing stretch included, so
// those are added again after the clearing.
void TakeAttendanceScreen::renderSessions(const AttendanceState &state)
{
    LayoutClearing::clearLater(m_sessionsList);
    auto *heading = new QLabel(AppStrings::of().selectSession());
    heading->setObjectName(QStringLiteral("selectSessionHeading"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    m_sessionsList->addWidget(heading);
    for (const ScheduleSession &session : state.availableSessions) {
        // Matched by id, so the choice is still recognised when the list holds a different copy of
        // the session. The card's last argument is true only for the chosen card, and only while
        // that choice is being processed.
        const bool selected = state.selectedSession && state.selectedSession->id == session.id;
        auto *card = new AttendanceSessionCard(
            session, selected, selected && state.step == AttendanceStep::selectingSession);
        // Queued: choosing a session draws this list anew, which hides and replaces the card whose
        // mouse event is still being delivered.
        connect(
            card, &AttendanceSessionCard::clicked, this,
            [this, session] { m_bloc->add(SelectSession { session }); }, Qt::QueuedConnection);
        m_sessionsList->addWidget(card);
    }
    // Takes up the spare height, so that a few cards stay together at the top.
    m_sessionsList->addStretch(1);
}

// Takes a signed number of days, -1 and 1 from the two arrows. Counting starts from the day in the
// state, and month ends carry over: 31 January plus 1 is 1 February. Only the date is given; the
// event's other fields keep their defaults.
void TakeAttendanceScreen::moveDay(int days)
{
    // One calendar day at the same time of day, also across a change of the clocks.
    m_bloc->add(SetAttendanceContext { m_bloc->state().selectedDate.addDays(days) });
}

void TakeAttendanceScreen::pickDate()
{
    const QDateTime selected = m_bloc->state().selectedDate;
    // The arrows may have moved past the picker's range, so the starting day is brought back into
    // it: from 5 March 2031 the dialog opens on 1 January 2030.
    const QDate initial = qBound(firstPickable, selected.date(), lastPickable);
    // The answer comes through a callback, and the screen may have been destroyed by then. The
    // guarded pointer becomes null in that case, and the answer is dropped.
    QPointer<TakeAttendanceScreen> alive(this);
    DatePickerDialog::pick(
        this, initial, firstPickable, lastPickable, [alive, selected](std::optional<QDate> date) {
            if (!alive || !date)
                return;
            // Joins the chosen day to the time of day held when the dialog was opened: with 3 May
            // 14:30 selected, picking 12 May gives 12 May 14:30. A dialog closed without a date
            // has already returned above and changes nothing.
            alive->m_bloc->add(SetAttendanceContext { QDateTime(*date, selected.time()) });
        });
}
