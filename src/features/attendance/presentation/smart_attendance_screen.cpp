/*
 * Runs the page that shows a live session's code beside its attendance figures. Button presses
 * become events for m_live, and what comes back arrives through stateChanged, which render() turns
 * into widget contents. The code and the figures are drawn by separate steps, because they change
 * at different moments: renderQr() runs on each state that has not ended, while renderStatus()
 * compares with m_drawnStatus and skips figures already on screen. The widgets must exist before
 * the signals are connected and the start event is sent. The page closes when the state reports
 * the end, not when the button is pressed.
 */
#include "features/attendance/presentation/smart_attendance_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "features/attendance/presentation/check_in_row.h"
#include "features/attendance/presentation/session_page_parts.h"
#include "features/attendance/presentation/session_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/qr_view.h"
#include "shared/widgets/snack_bar.h"

// The parameters shadow the members and have been moved from by the time m_live is built, so the
// holder is given this->sessionId. That works because sessionId is declared before m_live in the
// class and is therefore initialised first; moving m_live above it would hand over a string not
// yet constructed.
SmartAttendanceScreen::SmartAttendanceScreen(
    AttendanceRepository &attendance, QString groupName, QString sessionId, QWidget *parent)
    : QWidget(parent)
    , groupName(std::move(groupName))
    , sessionId(std::move(sessionId))
    , m_live(attendance, LiveSessionBloc::ForSession { this->sessionId })
{
    setObjectName(QStringLiteral("smartAttendanceScreen"));
    buildUi();
    // Connected before StartLiveSession is sent, so that no state produced by the start is missed,
    // and after buildUi(), since render() uses the widget pointers without checking them.
    connect(&m_live, &StateHolderBase::stateChanged, this, &SmartAttendanceScreen::render);
    connect(&m_live, &LiveSessionBloc::endFailed, this,
        [this](const QString &message) { SnackBar::show(this, message, SnackBarKind::failure); });
    // Brings the code area in line with the holder's initial state. The figures need no such call:
    // the loading view, added first to its stack, stays in front until a status arrives.
    renderQr();
    m_live.add(StartLiveSession {});
}

SmartAttendanceScreen::~SmartAttendanceScreen() = default;

// Sends the end event only from the callback given to the question. Nothing is closed here:
// success comes back as the step "ended" and is handled in render(), while a failure comes through
// endFailed as a snack bar and leaves the page open.
void SmartAttendanceScreen::_endSession()
{
    SessionPageParts::askToEnd(this, [this] { m_live.add(EndLiveSession {}); });
}

void SmartAttendanceScreen::buildUi()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // topBar() fills this pointer with the layout for the page's own buttons, so it can be used
    // only after that call.
    QHBoxLayout *actions = nullptr;
    column->addWidget(
        SessionPageParts::topBar(this, QStringLiteral("الحضور الذكي - ") + groupName, &actions));
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(true);
    refresh->setIconSize(QSize(22, 22));
    refresh->setToolTip(QStringLiteral("تحديث"));
    refresh->setIcon(AppIcons::icon(AppIcon::refresh, palette().color(QPalette::WindowText)));
    // The holder's timers keep their rhythm.
    connect(refresh, &QToolButton::clicked, this, [this] { m_live.add(RefreshLiveSession {}); });
    actions->addWidget(refresh);
    // The shortcut sends the same event as the button. Its context limits it to moments when the
    // focus is on this page or one of its children, so it does not fire for another page in the
    // same window.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { m_live.add(RefreshLiveSession {}); });

    auto *bodyHost = new QWidget;
    // A stacked layout shows the first widget added to it, so the order here makes the loading
    // view the starting page. renderStatus() does the switching later.
    m_body = new QStackedLayout(bodyHost);
    m_loadingView = new LoadingIndicator;
    m_loadingView->setObjectName(QStringLiteral("smartSessionLoading"));
    m_body->addWidget(m_loadingView);
    m_panes = new QWidget;
    m_panes->setObjectName(QStringLiteral("smartSessionPanes"));
    auto *row = new QHBoxLayout(m_panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch factors share the width 5 to 3 once the one-pixel divider is taken off: 801
    // pixels give about 500 to the code and 300 to the live pane, as long as the minimum sizes
    // allow it.
    row->addWidget(buildSessionPane(), 5);
    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::verticalDivider);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    row->addWidget(buildLivePane(), 3);
    m_body->addWidget(m_panes);
    column->addWidget(bodyHost, 1);
}

QWidget *SmartAttendanceScreen::buildSessionPane()
{
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);
    column->addStretch(1);

    QFrame *card = SessionPageParts::whiteCard();
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 16);
    cardLayout->setSpacing(10);
    auto *qrHost = new QWidget;
    // The spinner and the code share one place in the card. The spinner is added first and so
    // shows until renderQr() has a code to put in front.
    m_qrStack = new QStackedLayout(qrHost);
    m_qrSpinner = new LoadingIndicator;
    m_qrSpinner->setObjectName(QStringLiteral("smartQrLoading"));
    m_qrStack->addWidget(m_qrSpinner);
    m_qr = new QrView(QString(), 300, ToneColors::of(Tone::blue, false).strong);
    m_qr->setObjectName(QStringLiteral("smartQr"));
    m_qrStack->addWidget(m_qr);
    // Fixed to the size of the code view, so that the card and the widgets below it do not move
    // when the spinner and the code trade places.
    qrHost->setFixedSize(m_qr->sizeHint());
    cardLayout->addWidget(qrHost, 0, Qt::AlignCenter);
    auto *shieldRow = new QHBoxLayout;
    shieldRow->addStretch(1);
    auto *shield = new QLabel;
    shield->setPixmap(
        AppIcons::icon(AppIcon::check, ToneColors::of(Tone::green, false).strong).pixmap(18, 18));
    shieldRow->addWidget(shield);
    auto *caption = new QLabel(QStringLiteral("رمز مشفر - يتغير كل 15 ثانية"));
    caption->setObjectName(QStringLiteral("qrCaption"));
    shieldRow->addWidget(caption);
    shieldRow->addStretch(1);
    cardLayout->addLayout(shieldRow);
    column->addWidget(card, 0, Qt::AlignHCenter);

    m_timeLeft = new QLabel;
    m_timeLeft->setObjectName(QStringLiteral("timeLeftPill"));
    m_timeLeft->setAlignment(Qt::AlignCenter);
    SessionPageParts::useMonospace(m_timeLeft, 22);
    column->addWidget(m_timeLeft, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *extend = new AppButton(QStringLiteral("تمديد الوقت"), AppButtonType::secondary);
    extend->setObjectName(QStringLiteral("extendButton"));
    extend->setIcon(AppIcons::icon(AppIcon::clock, ToneColors::of(Tone::blue).strong));
    buttons->addWidget(extend);
    auto *end = new AppButton(QStringLiteral("إنهاء الجلسة"), AppButtonType::danger);
    end->setObjectName(QStringLiteral("endSessionButton"));
    end->setIcon(AppIcons::icon(AppIcon::close, Qt::white));
    connect(end, &QAbstractButton::clicked, this, &SmartAttendanceScreen::_endSession);
    buttons->addWidget(end);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return pane;
}

QWidget *SmartAttendanceScreen::buildLivePane()
{
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    m_offlineNotice = new QLabel(QStringLiteral("غير متصل - الأرقام غير محدثة"));
    m_offlineNotice->setObjectName(QStringLiteral("offlineNotice"));
    m_offlineNotice->setWordWrap(true);
    m_offlineNotice->setAlignment(Qt::AlignCenter);
    const ToneColors orange = ToneColors::of(Tone::orange);
    m_offlineNotice->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 6px 10px;")
            .arg(orange.deep.name(), orange.tint.name()));
    // Hidden until a drawn status says it is offline; renderStatus() sets the visibility from then
    // on.
    m_offlineNotice->hide();
    column->addWidget(m_offlineNotice);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(8);
    // Each call hands back the label holding the number through its last argument. renderStatus()
    // writes to these three labels, so this pane must be built before the first status is drawn.
    figures->addWidget(SessionPageParts::figureCard(
        QStringLiteral("الحضور"), Tone::green, QStringLiteral("presentFigure"), &m_present));
    figures->addWidget(SessionPageParts::figureCard(
        QStringLiteral("الغياب"), Tone::red, QStringLiteral("absentFigure"), &m_absent));
    figures->addWidget(SessionPageParts::figureCard(
        QStringLiteral("المجموع"), Tone::blue, QStringLiteral("totalFigure"), &m_total));
    column->addLayout(figures);

    m_presentBar = new QProgressBar;
    m_presentBar->setObjectName(QStringLiteral("presentBar"));
    // A thousand steps instead of a hundred let the bar show tenths of a percent.
    m_presentBar->setRange(0, 1000);
    m_presentBar->setTextVisible(false);
    m_presentBar->setFixedHeight(8);
    const ToneColors green = ToneColors::of(Tone::green);
    m_presentBar->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                       "QProgressBar::chunk { border-radius: 4px; background: %2; }")
            .arg(green.tint.name(), green.strong.name()));
    column->addWidget(m_presentBar);

    m_rate = new QLabel;
    m_rate->setObjectName(QStringLiteral("rateText"));
    column->addWidget(m_rate);

    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto *heading = new QLabel(QStringLiteral("سجل الحضور اللحظي"));
    QFont bold = AppTypography::titleMediumStyle().font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);

    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 4, 0);
    m_rows->setSpacing(6);
    // This stretch must stay the last item of the layout. It keeps a short list at the top, and
    // renderStatus() counts on it both when it empties the list and when it inserts rows.
    m_rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("checkInList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return pane;
}

// Handles each change of the holder's state. An ended session pops the page with the result true
// and returns at once, so nothing more is drawn on a page that is leaving. Until the first status
// is known only the code area is updated, so a code may arrive before the figures without
// revealing empty ones.
void SmartAttendanceScreen::render()
{
    if (m_live.state().step == LiveSessionStep::ended) {
        if (AppRouter *router = AppRouter::of(this))
            router->pop(true);
        return;
    }
    renderQr();
    if (m_live.state().status)
        renderStatus();
}

// Without a code the spinner comes back to the front, so a code the holder has dropped does not
// stay visible for scanning.
void SmartAttendanceScreen::renderQr()
{
    if (const std::optional<QString> &code = m_live.state().code) {
        m_qr->setPayload(*code);
        m_qrStack->setCurrentWidget(m_qr);
    } else {
        m_qrStack->setCurrentWidget(m_qrSpinner);
    }
}

void SmartAttendanceScreen::renderStatus()
{
    // Switched before the comparison below, because loading can finish while the status itself is
    // equal to the one already drawn.
    m_body->setCurrentWidget(m_live.state().isLoading() ? m_loadingView : m_panes);
    const LiveSessionStatus status = m_live.state().status.value_or(LiveSessionStatus());
    // m_drawnStatus starts empty, and an empty optional differs from any value, so the first
    // status is drawn even if its fields are all defaults.
    if (m_drawnStatus == status)
        return;
    m_drawnStatus = status;
    const qint64 present = status.presentCount;
    const qint64 total = status.totalStudents;
    m_present->setText(QString::number(present));
    m_absent->setText(QString::number(total - present));
    m_total->setText(QString::number(total));
    // A group without students gives 0 instead of a division by zero. Otherwise the share is
    // computed in floating point, held within 0 to 1 and cut to a whole step: 12 of 30 gives 400,
    // and 2 of 3 gives 666.
    m_presentBar->setValue(total < 1 ? 0 : int(qBound(0.0, double(present) / double(total), 1.0) * 1000));
    m_rate->setText(QStringLiteral("نسبة الحضور: ") + status.attendanceRateText + QLatin1Char('%'));
    // An unknown remaining time shows as 00:00:00, and 5400 seconds as 01:30:00. The text moves
    // only when a new status is drawn; this page does not count down between polls.
    m_timeLeft->setText(SessionTexts::fullClock(status.timeRemainingSeconds.value_or(0)));
    const ToneColors blue = ToneColors::of(Tone::blue);
    m_timeLeft->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 18px; "
                       "padding: 6px 18px;")
            .arg(blue.deep.name(), blue.tint.name(), blue.border.name()));
    // The stand-in the repository answers offline looks like a live session with nobody in it.
    m_offlineNotice->setVisible(status.offline);

    // Stops at one item, which is the trailing stretch. takeAt() passes the layout item to the
    // caller but not the row widget inside it, so both are deleted here.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Inserting just before the stretch keeps the order of the arrivals: the first goes in at
    // index 0, the second at index 1. A missing name or check-in time is replaced by a
    // placeholder, so the arrival still gets its row.
    for (const LiveArrival &arrival : status.arrivals) {
        const QString shownName = arrival.name.value_or(QStringLiteral("مستخدم"));
        const QString at = SessionTexts::timeOfDay(arrival.checkedInAt, true).value_or(QStringLiteral("-"));
        m_rows->insertWidget(m_rows->count() - 1, new CheckInRow(shownName, at, arrival.late));
    }
}
