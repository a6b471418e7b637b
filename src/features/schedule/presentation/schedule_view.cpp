/*
 * Draws the weekly timetable from the bloc's state and turns clicks into events for it. Outside
 * loading, a new state rebuilds the whole page, so what must last (the chosen grade, the week
 * offset, the scroll position) is kept outside the page's widgets. Changes run from a dialog
 * through send, which records a notice and hands the event to the bloc; onState shows that notice
 * once the bloc has gone through loading to success, or an error in its place on failure. Nothing
 * here edits the lists of the state.
 */
#include "features/schedule/presentation/schedule_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "core/constants/educational_consts.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/enum_names.h"
#include "core/widgets/responsive_utils.h"
#include "features/schedule/bloc/schedule_bloc.h"
#include "features/schedule/presentation/add_session_dialog.h"
#include "features/schedule/presentation/schedule_calendar.h"
#include "features/schedule/presentation/session_card.h"
#include "features/schedule/presentation/session_details_dialog.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/loading_indicator.h"

namespace {

// Seven day columns beside the hours fit the page of a 1024-wide window with the sidebar open;
// the cards' texts end in "…" in columns that narrow.
constexpr int timeColumnWidth = 64;
// At its narrowest the grid takes 7 × 76 for the days, 64 for the hours, 7 gaps of 6 and margins
// of 24: 662 pixels. Raising this value costs seven times the increase.
constexpr int dayColumnMinWidth = 76;
constexpr qint64 gradeWarningMs = 3000;

// The frame has no parent yet; the caller must put it in a layout or return it to one that does.
QFrame *card(const QString &name)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    StyleRole::set(frame, StyleRole::card);
    return frame;
}

} // namespace

// The bloc and the centre are kept by reference and must outlive the view. The last line draws
// whatever state the bloc holds already, since stateChanged tells only of later ones.
ScheduleView::ScheduleView(ScheduleBloc &bloc, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_center(center)
    , m_stack(new QStackedLayout(this))
    , m_scroll(new QScrollArea)
    , m_loading(new LoadingIndicator)
{
    setObjectName(QStringLiteral("scheduleView"));
    m_scroll->setObjectName(QStringLiteral("scheduleScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_loading->setObjectName(QStringLiteral("scheduleLoading"));
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_loading);

    // A desktop stands in for pulling the page down with F5 and the header's refresh button.
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 counts only while the focus is in this view or one of its children, so it does not reload
    // the timetable from elsewhere in the window.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &ScheduleView::refresh);

    connect(&m_bloc, &StateHolderBase::stateChanged, this, &ScheduleView::onState);
    // Colours are written into style sheets and pixmaps as the page is built, so a new theme shows
    // only after a rebuild.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { render(m_bloc.state()); });
    render(m_bloc.state());
}

// Follows a sent change to its end. Loading marks the pending change as started, and only a
// success after that shows its notice; a success that comes before any loading leaves it waiting.
// A failure drops it, so that a later successful reload cannot announce a change that failed.
void ScheduleView::onState()
{
    const ScheduleState &state = m_bloc.state();
    if (state.status == ScheduleStatus::failure) {
        m_pending.reset();
        SnackBar::show(
            this, state.errorMessage.value_or(AppStrings::of().errorOccurred()), SnackBarKind::failure);
    } else if (m_pending && state.status == ScheduleStatus::loading) {
        m_pending->started = true;
    }
    render(state);
    if (m_pending && m_pending->started && state.status == ScheduleStatus::success) {
        // The pending change is cleared as it is taken, so further success states do not repeat
        // the notice.
        const PendingChange done = *std::exchange(m_pending, std::nullopt);
        SnackBar::show(this, done.notice, done.kind);
    }
}

// While loading, the old page stays in place behind the indicator and is not rebuilt. Every other
// status, failure included, draws the lists the state holds.
void ScheduleView::render(const ScheduleState &state)
{
    if (state.status == ScheduleStatus::loading) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    // Read before the page is replaced, because setWidget puts the scroll bars back to 0; without
    // this, picking a grade would jump to the top.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // setWidget deletes the page it replaces.
    m_scroll->setWidget(buildPage(state));
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_stack->setCurrentWidget(m_scroll);
}

QWidget *ScheduleView::buildPage(const ScheduleState &state)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("schedulePage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(ResponsiveUtils::getPagePadding(this));
    column->setSpacing(16);
    column->addWidget(_buildModernHeader(state));

    QStringList grades;
    // Grades come from all slots, not just the shown ones, so the other chips stay on offer while
    // one grade is selected. Slots with no grade or an empty one add no chip, and duplicates add
    // one.
    for (const ScheduleSession &session : state.sessions) {
        if (session.gradeLevel && !session.gradeLevel->isEmpty() && !grades.contains(*session.gradeLevel))
            grades.append(*session.gradeLevel);
    }
    // Plain code-unit order, as the grades are compared as texts.
    std::sort(
        grades.begin(), grades.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    // As texts, "Grade 10" stands before "Grade 2". With no grades at all the strip is left out,
    // its "all" chip too.
    if (!grades.isEmpty())
        column->addWidget(buildGradeChips(grades));
    column->addWidget(_buildModernScheduleGrid(state));
    if (!state.subjects.isEmpty())
        column->addWidget(_buildSubjectLegend(state));
    column->addStretch(1);
    return page;
}

QWidget *ScheduleView::_buildModernHeader(const ScheduleState &state)
{
    const AppStrings strings = AppStrings::of();
    QFrame *header = card(QStringLiteral("scheduleHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);

    const QColor blue = ToneColors::of(Tone::blue).strong;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::calendar, 32, blue, devicePixelRatioF()));
    row->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new QLabel(strings.sessionSchedule());
    title->setObjectName(QStringLiteral("scheduleTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 22px;"));
    const ToneColors badgeTone = ToneColors::of(Tone::blue);
    // Counts every slot in the state, whatever grade is selected, so it can be higher than the
    // number of cards in the grid.
    auto *badge = new QLabel(QString::number(state.sessions.size()) + QLatin1Char(' ')
        + (strings.isArabic() ? QStringLiteral("حصة مجدولة") : QStringLiteral("Sessions")));
    badge->setObjectName(QStringLiteral("sessionCountBadge"));
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 10px;")
                             .arg(badgeTone.tint.name(), badgeTone.deep.name()));
    titles->addWidget(title);
    titles->addWidget(badge, 0, Qt::AlignLeading);
    row->addLayout(titles);
    row->addStretch(1);

    auto *week = new QHBoxLayout;
    week->setSpacing(8);
    auto *previous = new QPushButton(QStringLiteral("❯"));
    previous->setObjectName(QStringLiteral("previousWeekButton"));
    connect(previous, &QPushButton::clicked, this, [this] { changeWeek(-1); });
    auto *next = new QPushButton(QStringLiteral("❮"));
    next->setObjectName(QStringLiteral("nextWeekButton"));
    connect(next, &QPushButton::clicked, this, [this] { changeWeek(1); });
    auto *weekTexts = new QVBoxLayout;
    weekTexts->setSpacing(0);
    auto *caption = new QLabel(QStringLiteral("الأسبوع"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(
        QStringLiteral("font-size: 11px; color: %1;").arg(ToneColors::of(Tone::grey).strong.name()));
    // The clock is read at each rebuild, so the label moves on with the date at the next render
    // after midnight on Friday, not by itself.
    auto *label = new QLabel(ScheduleCalendar::weekRange(Clock::instance().now(), m_weekOffset));
    label->setObjectName(QStringLiteral("weekLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    weekTexts->addWidget(caption);
    weekTexts->addWidget(label);
    week->addWidget(previous);
    week->addLayout(weekTexts);
    week->addWidget(next);
    row->addLayout(week);

    auto *reload = new QPushButton;
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setIcon(AppIcons::icon(AppIcon::refresh, blue));
    reload->setToolTip(strings.isArabic() ? QStringLiteral("تحديث") : QStringLiteral("Refresh"));
    // The button has only an icon, so assistive tools would otherwise have no text to read.
    reload->setAccessibleName(reload->toolTip());
    connect(reload, &QPushButton::clicked, this, &ScheduleView::refresh);
    row->addWidget(reload);
    row->addWidget(_buildAddButton());
    return header;
}

QWidget *ScheduleView::_buildAddButton()
{
    auto *add = new AppButton(AppStrings::of().addSession(), AppButtonType::primary, AppButtonSize::medium);
    add->setObjectName(QStringLiteral("addSessionButton"));
    add->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    add->setIconPosition(IconPosition::left);
    connect(add, &AppButton::clicked, this, [this] { _showAddSessionDialog(std::nullopt, std::nullopt); });
    return add;
}

QWidget *ScheduleView::buildGradeChips(const QStringList &grades)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("gradeChips"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const ToneColors blue = ToneColors::of(Tone::blue);
    // Chips take their look from m_selectedGrade at build time. A click also flips the button's
    // own checked state, but the rebuild that follows replaces the button, so the member decides.
    auto chip = [&](const QString &text, const QString &name, bool selected, std::optional<QString> grade) {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setChecked(selected);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(selected
                ? QStringLiteral(
                    "QPushButton { background: %1; color: %2; border-radius: 14px; padding: 5px 14px; }")
                      .arg(blue.filled.name(), blue.onFilled.name())
                : QStringLiteral(
                    "QPushButton { border: 1px solid %1; border-radius: 14px; padding: 5px 14px; }")
                      .arg(blue.border.name()));
        // The grade is captured by value: the connection outlives both this function and the list
        // of grades.
        connect(button, &QPushButton::clicked, this, [this, grade] { toggleGrade(grade); });
        row->addWidget(button);
    };
    chip(QStringLiteral("الكل"), QStringLiteral("allGradesChip"), !m_selectedGrade, std::nullopt);
    for (const QString &grade : grades)
        chip(grade, QStringLiteral("gradeChip"), m_selectedGrade == grade, grade);
    row->addStretch(1);
    scroll->setWidget(strip);
    // Measured after the chips are in, as the hint depends on them. The 16 extra pixels leave
    // space for a horizontal scroll bar: a strip of 30 gives a height of 46.
    scroll->setFixedHeight(strip->sizeHint().height() + 16);
    return scroll;
}

// Sorts the slots into an hour-by-day table first, then draws it. Grid row 0 holds the day names
// and column 0 the hours, so cell (row, day) lands at (row + 1, day + 1). A slot fills only the
// cell of its starting hour, whatever its length.
QWidget *ScheduleView::_buildModernScheduleGrid(const ScheduleState &state)
{
    const AppStrings strings = AppStrings::of();
    QFrame *frame = card(QStringLiteral("scheduleGrid"));
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const QColor grey = ToneColors::of(Tone::grey).strong;

    auto *timeHead = new QLabel(strings.time());
    timeHead->setObjectName(QStringLiteral("gridTimeHeading"));
    timeHead->setFixedWidth(timeColumnWidth);
    timeHead->setAlignment(Qt::AlignCenter);
    timeHead->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(timeHead, 0, 0);
    const QStringList days = strings.daysList();
    for (int day = 0; day < days.size(); ++day) {
        auto *heading = new QLabel(days[day]);
        heading->setObjectName(QStringLiteral("dayHeading"));
        heading->setAlignment(Qt::AlignCenter);
        heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
        grid->addWidget(heading, 0, day + 1);
        grid->setColumnStretch(day + 1, 1);
        grid->setColumnMinimumWidth(day + 1, dayColumnMinWidth);
    }

    QList<QList<QList<ScheduleSession>>> cells(
        ScheduleCalendar::hourRows().size(), QList<QList<ScheduleSession>>(7));
    for (const ScheduleSession &session : state.sessions) {
        // With a grade selected, a slot without one is hidden too, since an empty optional differs
        // from any set value.
        if (m_selectedGrade && session.gradeLevel != m_selectedGrade)
            continue;
        // Both indexes are checked before use, as the table has no place for an hour off the grid
        // or a day outside 0 to 6. Day 2 at "09:30" gives row 1 and goes to cells[1][2], drawn as
        // "cell_2_09:00".
        const int row = ScheduleCalendar::rowOf(session.startTime);
        if (row < 0 || session.dayOfWeek < 0 || session.dayOfWeek > 6)
            continue;
        cells[row][int(session.dayOfWeek)].append(session);
    }

    for (int row = 0; row < ScheduleCalendar::hourRows().size(); ++row) {
        const QString hour = ScheduleCalendar::hourRows()[row];
        auto *hourLabel = new QLabel(hour);
        hourLabel->setObjectName(QStringLiteral("hourLabel"));
        hourLabel->setAlignment(Qt::AlignCenter);
        hourLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(grey.name()));
        grid->addWidget(hourLabel, row + 1, 0);
        for (int day = 0; day < 7; ++day) {
            auto *cell = new QWidget;
            cell->setObjectName(QStringLiteral("cell_%1_%2").arg(day).arg(hour));
            auto *stack = new QVBoxLayout(cell);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(4);
            // Slots sharing a day and hour are stacked in the state's order; only a cell with none
            // of them gets the "+" button.
            for (const ScheduleSession &session : cells[row][day])
                stack->addWidget(_buildSessionCell(session));
            if (cells[row][day].isEmpty()) {
                auto *empty = new QPushButton(QStringLiteral("+"));
                empty->setObjectName(QStringLiteral("emptyCell"));
                empty->setCursor(Qt::PointingHandCursor);
                empty->setMinimumHeight(48);
                empty->setStyleSheet(
                    QStringLiteral("QPushButton { border: 1px dashed %1; border-radius: 8px; color: %1; "
                                   "font-size: 16px; background: transparent; }")
                        .arg(grey.name()));
                // The new slot is offered the row's whole hour, such as "09:00", and the day's
                // index.
                connect(empty, &QPushButton::clicked, this,
                    [this, day, hour] { _showAddSessionDialog(day, hour); });
                stack->addWidget(empty);
            }
            grid->addWidget(cell, row + 1, day + 1);
        }
    }
    return frame;
}

QWidget *ScheduleView::_buildSessionCell(const ScheduleSession &session)
{
    auto *cell = new SessionCard(session);
    // Captures a copy of the slot, so the click does not depend on the state's list, which may
    // have been replaced by then.
    connect(cell, &SessionCard::clicked, this, [this, session] { _showSessionDetails(session); });
    return cell;
}

QWidget *ScheduleView::_buildSubjectLegend(const ScheduleState &state)
{
    QFrame *legend = card(QStringLiteral("subjectLegend"));
    auto *column = new QVBoxLayout(legend);
    column->setContentsMargins(20, 16, 20, 16);
    auto *title = new QLabel(QStringLiteral("دليل المواد"));
    title->setObjectName(QStringLiteral("legendTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, 8, chips);
    for (const Subject &subject : state.subjects) {
        const QColor colour = SubjectColors::getColor(subject.id);
        // The label reads its text as HTML, so the name is escaped: "A<B" would otherwise be taken
        // for markup. Both values go into one arg call, so a "%1" inside a name is not filled in.
        auto *chip = new QLabel(QStringLiteral("<span style=\"color:%1\">●</span> %2")
                                    .arg(colour.name(), subject.name.toHtmlEscaped()));
        chip->setObjectName(QStringLiteral("legendChip"));
        chip->setTextFormat(Qt::RichText);
        QColor tint = colour;
        tint.setAlpha(36);
        // HexArgb is needed to keep the alpha, which plain name() drops: red at alpha 36 becomes
        // "#24ff0000", a light tint behind the full-strength dot.
        chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; padding: 4px 10px;")
                                .arg(tint.name(QColor::HexArgb)));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return legend;
}

// Records no pending change, so a reload by itself ends without a success notice.
void ScheduleView::refresh()
{
    m_bloc.add(LoadSchedule { true });
}

// Moves only the dates in the header. The grid does not read the offset and nothing is loaded: the
// same weekly slots stand in every week.
void ScheduleView::changeWeek(int by)
{
    m_weekOffset += by;
    render(m_bloc.state());
}

// Picking the selected grade again clears the filter, as does the "all" chip, which passes no
// grade. With "A" selected, "A" gives none and "B" gives "B".
void ScheduleView::toggleGrade(const std::optional<QString> &grade)
{
    m_selectedGrade = grade && m_selectedGrade != grade ? grade : std::nullopt;
    render(m_bloc.state());
}

// open() returns at once, so the handlers run later and hold their own copy of the slot as it was
// when clicked. The dialog deletes itself on closing; otherwise each one would stay as a child of
// the view.
void ScheduleView::_showSessionDetails(const ScheduleSession &session)
{
    auto *details = new SessionDetailsDialog(session, this);
    details->setAttribute(Qt::WA_DeleteOnClose);
    // The failure kind sets only how the notice of a completed delete is shown; a delete that
    // fails shows the state's error instead.
    connect(details, &SessionDetailsDialog::deleteRequested, this, [this, session] {
        // Deleting a slot asks nothing, unlike cancelling it.
        send(DeleteSession { session.id }, AppStrings::of().sessionDeleted(), SnackBarKind::failure);
    });
    connect(details, &SessionDetailsDialog::statusChangeRequested, this,
        [this, session] { confirmStatusChange(session); });
    details->open();
}

// Asks before switching the status: a cancelled slot goes back to scheduled, and one with any
// other status becomes cancelled. The direction is worked out once and captured, so what is sent
// agrees with the question that was shown.
void ScheduleView::confirmStatusChange(const ScheduleSession &session)
{
    const AppStrings strings = AppStrings::of();
    const bool restoring = session.status == SessionStatus::cancelled;
    auto *question
        = new ConfirmDialog(restoring ? strings.confirmRestoreSession() : strings.confirmCancelSession(),
            restoring ? strings.restoreSessionWarning() : strings.cancelSessionWarning(), strings.cancel(),
            restoring ? strings.restoreSession() : strings.cancelSession(),
            { QStringLiteral("sessionStatusDialog"), QStringLiteral("sessionStatusQuestion"),
                QStringLiteral("sessionStatusCancel"), QStringLiteral("sessionStatusConfirm") },
            true, this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &ConfirmDialog::confirmed, this, [this, session, restoring] {
        const SessionStatus next = restoring ? SessionStatus::scheduled : SessionStatus::cancelled;
        Console::print(QStringLiteral("🔄 [ScheduleScreen] Confirmed action for session: ") + session.id);
        Console::print(QStringLiteral("   -> Current Status: ") + enumText(session.status));
        Console::print(QStringLiteral("   -> New Status: ") + enumText(next));
        Console::print(QStringLiteral("🚀 [ScheduleScreen] Dispatching UpdateSession event..."));
        ScheduleSession::Changes changes;
        changes.status = next;
        // Texts are fetched again at the moment of confirming, not taken from when the question
        // was opened.
        const AppStrings now = AppStrings::of();
        send(UpdateSession { session.copyWith(changes) },
            restoring ? now.sessionRestored() : now.sessionCancelled(),
            restoring ? SnackBarKind::success : SnackBarKind::warning);
    });
    question->open();
}

// Either argument may be empty: the header button gives neither, an empty cell gives both. Without
// subjects there is nothing to teach in a slot, so a notice takes the dialog's place.
void ScheduleView::_showAddSessionDialog(std::optional<int> dayIndex, std::optional<QString> startTime)
{
    const AppStrings strings = AppStrings::of();
    const ScheduleState &state = m_bloc.state();
    if (state.subjects.isEmpty()) {
        SnackBar::show(this,
            strings.isArabic() ? QStringLiteral("الرجاء إضافة مواد أولاً")
                               : QStringLiteral("Please add Subjects first"),
            SnackBarKind::warning);
        return;
    }
    // The state is copied in, so the dialog's lists stay as they were even if the bloc reloads
    // behind it.
    AddSessionDialog::Opening opening { state, m_selectedGrade, dayIndex, std::move(startTime),
        m_center.isIndependentTeacher() };
    // Becomes null if the view is destroyed, in which case the request is dropped instead of
    // reaching a deleted view.
    QPointer<ScheduleView> self(this);
    auto *dialog = new AddSessionDialog(
        std::move(opening), [&bloc = m_bloc] { return bloc.state().sessions; },
        [self](NewSessionRequest request) {
            if (self)
                self->addRequested(std::move(request));
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The clash warning does not hold the slot back: it is shown first, then the request is sent. A
// new group and its slot travel in one event, so the bloc gets both together.
void ScheduleView::addRequested(NewSessionRequest request)
{
    if (request.warning)
        SnackBar::show(this, *request.warning, SnackBarKind::warning, gradeWarningMs);
    const QString notice = AppStrings::of().sessionAdded();
    if (request.group)
        send(CreateGroupAndSession { std::move(*request.group), std::move(request.session) }, notice,
            SnackBarKind::success);
    else
        send(AddSession { std::move(request.session) }, notice, SnackBarKind::success);
}

// The notice is recorded before the event is added, so a bloc that changes state during add
// already finds it in onState. There is one place for it: a second change sent before the first
// has finished replaces the first one's notice.
void ScheduleView::send(ScheduleEvent event, QString notice, SnackBarKind kind)
{
    m_pending = PendingChange { std::move(notice), kind };
    m_bloc.add(std::move(event));
}
