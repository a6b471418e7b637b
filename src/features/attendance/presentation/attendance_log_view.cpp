/*
 * Shows one day's attendance and turns the user's actions into events for the state holder; it
 * changes no record itself. The holder's stateChanged signal leads to onState, which rebuilds the
 * page through render and then decides whether a new error deserves a snack bar. Refresh, a picked
 * date, a chosen status and a confirmed deletion go back as events, and their effect is seen only
 * when a later state arrives. The page is built anew on each render, so what must outlast it, such
 * as the scroll position and the last error, is kept outside it.
 */
#include "features/attendance/presentation/attendance_log_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "core/widgets/responsive_utils.h"
#include "features/attendance/bloc/attendance_bloc.h"
#include "features/attendance/presentation/attendance_record_row.h"
#include "features/attendance/presentation/attendance_stat_card.h"
#include "features/attendance/presentation/attendance_status_look.h"
#include "platform/clock.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

const QString takeRoute = QStringLiteral("/attendance/take");
const QColor accentBlue(0x3B, 0x82, 0xF6);

// A status's figure in the colour, icon and name its records carry in the list.
AttendanceStatCard::Item statusItem(AttendanceStatus status, int count)
{
    const AttendanceStatusLook look = AttendanceStatusLook::of(status);
    return { look.text, QString::number(count), look.color, look.icon };
}

// Corrections are the log's own failures; a failed load shows what the holder still has.
bool isCorrectionFailure(const QString &message)
{
    // Matched by the opening words of the text, case included, so a correction failure worded
    // otherwise would pass without a snack bar.
    return message.startsWith(u"Failed to delete: ") || message.startsWith(u"Failed to update: ");
}

} // namespace

AttendanceLogView::AttendanceLogView(AttendanceBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("attendanceLogView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("attendanceLogScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll);
    // An error the holder already carried when the view was made counts as seen; without this the
    // first state change would report it if it were a correction failure.
    m_lastError = m_bloc.state().errorMessage;

    connect(&m_bloc, &StateHolderBase::stateChanged, this, &AttendanceLogView::onState);
    // Colours are written into style sheets and pixmaps when the page is built, so a theme change
    // needs a full rebuild although the state is the same.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { render(m_bloc.state()); });
    render(m_bloc.state());
}

void AttendanceLogView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The log stays below the marking screen it leads to; coming back (after a save) it must show
    // the day as it now stands.
    if (m_hidden && !event->spontaneous())
        m_bloc.add(LoadAttendance {});
    m_hidden = false;
}

void AttendanceLogView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance on minimising; it is left out
    // so that restoring the window does not load the day again.
    if (!event->spontaneous())
        m_hidden = true;
}

void AttendanceLogView::keyPressEvent(QKeyEvent *event)
{
    // The platform's refresh shortcut is not F5 everywhere (Cmd+R on macOS), so F5 is checked as
    // well. Other keys go to the base class, which lets them reach the parent.
    if (event->matches(QKeySequence::Refresh) || event->key() == Qt::Key_F5)
        m_bloc.add(LoadAttendance {});
    else
        QWidget::keyPressEvent(event);
}

void AttendanceLogView::onState()
{
    const AttendanceState &state = m_bloc.state();
    render(state);
    // Compared before m_lastError is overwritten. A state that carries the same message again, say
    // after a change of the records, shows no second snack bar; once a state without an error has
    // come between, the same failure is shown again.
    const bool changed = state.errorMessage != m_lastError;
    m_lastError = state.errorMessage;
    if (changed && state.errorMessage && isCorrectionFailure(*state.errorMessage))
        SnackBar::show(this, *state.errorMessage, SnackBarKind::failure);
}

void AttendanceLogView::render(const AttendanceState &state)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("attendanceLogPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(ResponsiveUtils::getPagePadding(this));
    column->setSpacing(16);
    column->addWidget(buildHeader(state));
    column->addWidget(buildStatsCards(state));
    // Loading is tested first, so a reload shows the spinner whether or not older records are
    // held, and the empty card appears only when the state is not loading. A failed load falls to
    // the other two branches and shows the records still in the state.
    if (state.status == AttendanceLoadingStatus::loading) {
        auto *spinner = new LoadingIndicator;
        spinner->setObjectName(QStringLiteral("attendanceLogSpinner"));
        spinner->setMinimumHeight(160);
        column->addWidget(spinner);
    } else if (state.records.isEmpty()) {
        column->addWidget(buildEmptyState());
    } else {
        column->addWidget(buildRecords(state));
    }
    column->addStretch(1);
    // Read before setWidget(), which deletes the old page and with it the widgets made by the last
    // render, so no pointer to them may be kept. The bar bounds the restored value to its range,
    // so a page that became shorter is not scrolled past its end.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    m_scroll->setWidget(page);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *AttendanceLogView::buildHeader(const AttendanceState &state)
{
    const AppStrings strings = AppStrings::of();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("attendanceHeader"));
    StyleRole::set(card, StyleRole::card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(12);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    auto *title = new QLabel(strings.attendance());
    title->setObjectName(QStringLiteral("attendanceTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 24px;"));
    titles->addWidget(title);
    auto *pill = new QWidget;
    pill->setObjectName(QStringLiteral("logDatePill"));
    pill->setAttribute(Qt::WA_StyledBackground);
    const ToneColors blue = ToneColors::of(Tone::blue);
    // The selector must match the object name set above; it keeps the tint and the rounded corners
    // off the labels inside the pill.
    pill->setStyleSheet(
        QStringLiteral("#logDatePill { background: %1; border-radius: 12px; }").arg(blue.tint.name()));
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(10, 4, 12, 4);
    pillRow->setSpacing(6);
    auto *calendar = new QLabel;
    calendar->setPixmap(AppIcons::pixmap(AppIcon::calendar, 16, blue.strong, devicePixelRatioF()));
    pillRow->addWidget(calendar);
    auto *date = new QLabel(state.selectedDate.date().toString(QStringLiteral("d/M/yyyy")));
    date->setObjectName(QStringLiteral("logDate"));
    date->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; background: transparent;").arg(blue.deep.name()));
    pillRow->addWidget(date);
    titles->addWidget(pill, 0, Qt::AlignLeading);
    row->addLayout(titles, 1);

    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshLogButton"));
    refresh->setAutoRaise(true);
    refresh->setToolTip(strings.pick(u"تحديث", u"Refresh"));
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setIcon(AppIcons::icon(AppIcon::refresh, ToneColors::of(Tone::grey).strong));
    refresh->setIconSize(QSize(22, 22));
    connect(refresh, &QToolButton::clicked, this, [this] { m_bloc.add(LoadAttendance {}); });
    row->addWidget(refresh);
    auto *pick = new QToolButton;
    pick->setObjectName(QStringLiteral("logDateButton"));
    pick->setAutoRaise(true);
    pick->setToolTip(strings.selectDate());
    pick->setAccessibleName(pick->toolTip());
    pick->setIcon(AppIcons::icon(AppIcon::calendar, blue.strong));
    pick->setIconSize(QSize(22, 22));
    connect(pick, &QToolButton::clicked, this, &AttendanceLogView::_selectDate);
    row->addWidget(pick);
    row->addWidget(takeAttendanceButton(QStringLiteral("takeAttendanceButton")));
    return card;
}

// Used in the header and on the empty card, so two of these buttons can stand on the same page;
// the caller's object name tells them apart.
QWidget *AttendanceLogView::takeAttendanceButton(const QString &name)
{
    auto *button = new QPushButton(AppIcons::icon(AppIcon::person, Qt::white),
        AppStrings::of().pick(u"تسجيل الحضور", u"Take Attendance"));
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // White on the gradient's darker end still reads; the label is bold for the lighter one.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font-weight: bold; border: none; border-radius: 12px;"
                       " padding: 10px 18px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                       " stop:0 #3F6FD8, stop:1 #5B7FD6); }"));
    connect(button, &QPushButton::clicked, this, &AttendanceLogView::goTakeAttendance);
    return button;
}

QWidget *AttendanceLogView::buildStatsCards(const AttendanceState &state)
{
    const AppStrings strings = AppStrings::of();
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("attendanceStats"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The four status figures take their look from statusItem(); the rate brings its own label,
    // colour and icon, as it belongs to no status. The order here is the order on screen.
    const struct
    {
        const char *name;
        AttendanceStatCard::Item item;
    } figures[] = {
        { "statPresent", statusItem(AttendanceStatus::present, state.presentCount()) },
        { "statAbsent", statusItem(AttendanceStatus::absent, state.absentCount()) },
        { "statLate", statusItem(AttendanceStatus::late, state.lateCount()) },
        { "statExcused", statusItem(AttendanceStatus::excused, state.excusedCount()) },
        { "statRate",
            { strings.attendanceRate(),
                FormUtils::fixedHalfUp(state.attendanceRate(), 1) + QStringLiteral("%"), accentBlue,
                AppIcon::trendingUp } },
    };
    for (const auto &figure : figures) {
        auto *card = new AttendanceStatCard(figure.item);
        card->setObjectName(QString::fromLatin1(figure.name));
        row->addWidget(card, 1);
    }
    return strip;
}

QWidget *AttendanceLogView::buildEmptyState()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("emptyAttendance"));
    StyleRole::set(card, StyleRole::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignCenter);
    const ToneColors blue = ToneColors::of(Tone::blue);
    auto *icon = new QLabel;
    icon->setFixedSize(88, 88);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 44px;").arg(blue.tint.name()));
    icon->setPixmap(AppIcons::pixmap(AppIcon::calendar, 44, blue.strong, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = new QLabel(AppStrings::of().noAttendanceRecords());
    text->setObjectName(QStringLiteral("emptyAttendanceText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    column->addWidget(text);
    column->addWidget(takeAttendanceButton(QStringLiteral("emptyTakeAttendanceButton")), 0, Qt::AlignHCenter);
    return card;
}

QWidget *AttendanceLogView::buildRecords(const AttendanceState &state)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("attendanceRecords"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const AttendanceRecord &record : state.records) {
        // The row only reports what the user chose. The status it shows stays as it was until the
        // holder's next state brings a new row.
        auto *row = new AttendanceRecordRow(record);
        connect(row, &AttendanceRecordRow::statusChosen, this,
            [this](const QString &id, AttendanceStatus status) {
                m_bloc.add(UpdateSavedAttendanceRecord { id, status });
            });
        connect(row, &AttendanceRecordRow::deleteRequested, this, &AttendanceLogView::confirmDelete);
        column->addWidget(row);
    }
    return list;
}

void AttendanceLogView::_selectDate()
{
    const QDate today = Clock::instance().now().date();
    const QDate selected = m_bloc.state().selectedDate.date();
    const QDate first(2020, 1, 1);
    // The answer comes through a callback, when the view may already be gone; the guarded pointer
    // is then null and the pick is dropped.
    QPointer<AttendanceLogView> alive(this);
    // The picker runs from 1 January 2020 to today, and the day it opens on is forced into that
    // range: with today at 10 March, a selected 12 March opens at 10 March.
    DatePickerDialog::pick(
        this, qBound(first, selected, today), first, today, [alive](std::optional<QDate> date) {
            if (!alive || !date)
                return;
            // Noon keeps clear of the hours that daylight-saving changes usually skip or repeat,
            // so the moment exists and lies on the picked day.
            alive->m_bloc.add(ChangeSelectedDate { QDateTime(*date, QTime(12, 0)) });
        });
}

void AttendanceLogView::confirmDelete(const AttendanceRecord &record)
{
    const AppStrings strings = AppStrings::of();
    // The dialog is the view's child, not the row's, so a render that replaces the rows while the
    // question is open leaves it standing.
    auto *dialog = new ConfirmDialog(strings.pick(u"تأكيد الحذف", u"Confirm Delete"), record.studentName,
        strings.pick(u"إلغاء", u"Cancel"), strings.pick(u"حذف", u"Delete"),
        { QStringLiteral("deleteRecordDialog"), QStringLiteral("deleteRecordQuestion"),
            QStringLiteral("deleteRecordCancel"), QStringLiteral("deleteRecordConfirm") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // Copied because the record belongs to the row that sent it, and that row may be deleted
    // before the user answers.
    const QString id = record.id;
    connect(
        dialog, &ConfirmDialog::confirmed, this, [this, id] { m_bloc.add(DeleteAttendanceRecord { id }); });
    // Returns at once; the deletion is sent only from the confirmed signal, so nothing happens to
    // the record until that comes.
    dialog->open();
}

void AttendanceLogView::goTakeAttendance()
{
    if (AppRouter *router = AppRouter::of(this))
        router->go(takeRoute);
}
