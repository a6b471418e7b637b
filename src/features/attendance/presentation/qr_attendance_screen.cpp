/*
 * Shows one group's live attendance session and follows the state of the LiveSessionBloc it owns.
 * User actions go to the holder as events, its state changes come back through render, and render
 * picks the loading, error, offline or running view. The widgets are built once and later updated
 * in place, except the arrival rows, which are rebuilt when the status changes. Copies of the last
 * drawn session and status spare the countdown's frequent updates from redrawing the rest. An
 * ended session closes the page from render, not from the button that asked for it.
 */
#include "features/attendance/presentation/qr_attendance_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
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
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/qr_view.h"
#include "shared/widgets/snack_bar.h"

using SessionPageParts::setTextTone;

namespace {

const QString takeAttendanceRoute = QStringLiteral("/attendance/take");

// Both limits belong to the better tone: 75 is green, 74.9 and 50 are orange, and 49.9 is red.
Tone rateTone(double rate)
{
    if (rate >= 75)
        return Tone::green;
    if (rate >= 50)
        return Tone::orange;
    return Tone::red;
}

QLabel *iconLabel(AppIcon icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(AppIcons::icon(icon, color).pixmap(size, size));
    return label;
}

} // namespace

// The parameter groupId has been moved from by the time m_live is initialised, so the holder is
// given this->groupId. That works because the member groupId is declared before m_live in the
// class and is therefore initialised first; moving m_live above it would read an unconstructed
// string.
QRAttendanceScreen::QRAttendanceScreen(AttendanceRepository &attendance, QString groupId, QString groupName,
    int durationMinutes, int onTimeMinutes, QWidget *parent)
    : QWidget(parent)
    , groupId(std::move(groupId))
    , groupName(std::move(groupName))
    , durationMinutes(durationMinutes)
    , onTimeMinutes(onTimeMinutes)
    , m_live(attendance, LiveSessionBloc::ForGroup { this->groupId })
{
    setObjectName(QStringLiteral("qrAttendanceScreen"));
    // Has to come before the first render, which uses the view pointers set here without checking
    // them.
    buildUi();
    connect(&m_live, &StateHolderBase::stateChanged, this, &QRAttendanceScreen::render);
    connect(&m_live, &LiveSessionBloc::endFailed, this,
        [this](const QString &message) { SnackBar::show(this, message, SnackBarKind::failure); });
    // Draws the holder's initial state, so the page has a valid view before any event is handled.
    // The start event goes in last, with both signals already connected, so that no change or
    // failure it causes is missed.
    render();
    m_live.add(StartLiveSession {});
}

QRAttendanceScreen::~QRAttendanceScreen() = default;

void QRAttendanceScreen::_endSession()
{
    // The event is sent only after the user confirms. The page stays open meanwhile: render closes
    // it when the holder reaches the ended step, and a failure shows a message through endFailed
    // and leaves the page where it is.
    SessionPageParts::askToEnd(this, [this] { m_live.add(EndLiveSession {}); });
}

void QRAttendanceScreen::openManualAttendance()
{
    // The session, its timers and its polls go on underneath the marking screen.
    if (AppRouter *router = AppRouter::of(this))
        Async::start(
            router->push(takeAttendanceRoute, QVariantMap { { QStringLiteral("groupId"), groupId } }));
}

void QRAttendanceScreen::buildUi()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Filled in by topBar through its last argument, and needed below for the end and manual
    // buttons.
    QHBoxLayout *actions = nullptr;
    column->addWidget(SessionPageParts::topBar(this, QStringLiteral("حضور ") + groupName, &actions));

    m_endButton = new AppButton(QStringLiteral("إنهاء"), AppButtonType::danger, AppButtonSize::small);
    m_endButton->setObjectName(QStringLiteral("endSessionButton"));
    m_endButton->setIcon(AppIcons::icon(AppIcon::close, Qt::white));
    connect(m_endButton, &QAbstractButton::clicked, this, &QRAttendanceScreen::_endSession);
    actions->addWidget(m_endButton);
    auto *manual = new QToolButton;
    manual->setObjectName(QStringLiteral("manualAttendanceButton"));
    manual->setAutoRaise(true);
    manual->setIconSize(QSize(22, 22));
    manual->setToolTip(QStringLiteral("تحضير يدوي"));
    manual->setIcon(AppIcons::icon(AppIcon::edit, palette().color(QPalette::WindowText)));
    connect(manual, &QToolButton::clicked, this, &QRAttendanceScreen::openManualAttendance);
    actions->addWidget(manual);

    auto *bodyHost = new QWidget;
    // Holds the four views, one visible at a time. The first one added becomes current, so loading
    // shows until render chooses another.
    m_body = new QStackedLayout(bodyHost);
    m_loadingView = new LoadingIndicator;
    m_loadingView->setObjectName(QStringLiteral("qrSessionLoading"));
    m_body->addWidget(m_loadingView);
    m_errorView = buildErrorView();
    m_body->addWidget(m_errorView);
    m_offlineView = buildOfflineView();
    m_body->addWidget(m_offlineView);
    m_runningView = buildRunningView();
    m_body->addWidget(m_runningView);
    column->addWidget(bodyHost, 1);
}

QWidget *QRAttendanceScreen::buildErrorView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("qrSessionError"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(iconLabel(AppIcon::clock, ToneColors::of(Tone::red).strong, 64));
    // Left empty here; render writes the message before it brings this view forward.
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("qrErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    column->addWidget(m_errorText);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *back = new AppButton(QStringLiteral("عودة"), AppButtonType::outlined);
    back->setObjectName(QStringLiteral("errorBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    buttons->addWidget(back);
    auto *retry = new AppButton(QStringLiteral("تحديث"));
    retry->setObjectName(QStringLiteral("retryButton"));
    // Sends the same event as the constructor, so a retry goes through the whole start again on
    // the existing holder, and the view changes when its state does.
    connect(retry, &QAbstractButton::clicked, this, [this] { m_live.add(StartLiveSession {}); });
    buttons->addWidget(retry);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return view;
}

// The view for the standIn step. Its texts are fixed, so unlike the error view it has no label
// that render must fill, and it offers manual marking as the way to go on.
QWidget *QRAttendanceScreen::buildOfflineView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("qrSessionOffline"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(iconLabel(AppIcon::wifiOff, ToneColors::of(Tone::orange).strong, 64));
    auto *message = new QLabel(QStringLiteral("لا يمكن بدء جلسة حضور مباشرة بدون اتصال بالإنترنت"));
    message->setObjectName(QStringLiteral("qrOfflineText"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    QFont font = AppTypography::titleLargeStyle().font();
    font.setBold(true);
    message->setFont(font);
    column->addWidget(message);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *back = new AppButton(QStringLiteral("عودة"), AppButtonType::outlined);
    back->setObjectName(QStringLiteral("offlineBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    buttons->addWidget(back);
    auto *manual = new AppButton(QStringLiteral("تحضير يدوي"));
    manual->setObjectName(QStringLiteral("offlineManualButton"));
    connect(manual, &QAbstractButton::clicked, this, &QRAttendanceScreen::openManualAttendance);
    buttons->addWidget(manual);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return view;
}

QWidget *QRAttendanceScreen::buildRunningView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("qrSessionRunning"));
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch factors share the width two to one between the code and the figures, with the
    // divider fixed at one pixel.
    row->addWidget(buildQrPane(), 2);
    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::verticalDivider);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    row->addWidget(buildStatusPane(), 1);
    return view;
}

QWidget *QRAttendanceScreen::buildQrPane()
{
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(14);
    column->addStretch(1);

    auto *title = new QLabel(QStringLiteral("امسح للحضور"));
    title->setObjectName(QStringLiteral("scanTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = AppTypography::headlineMediumStyle().font();
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title);

    // The pill, the countdown and the closing time get their text from renderSession and
    // renderCountdown. The pill and the closing time are hidden while the session has no such
    // moment.
    m_onTimePill = new QLabel;
    m_onTimePill->setObjectName(QStringLiteral("onTimePill"));
    m_onTimePill->setAlignment(Qt::AlignCenter);
    column->addWidget(m_onTimePill, 0, Qt::AlignHCenter);

    QFrame *card = SessionPageParts::whiteCard();
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    // Starts with an empty payload; renderSession hands over the code once the state has one.
    m_qr = new QrView(QString(), 300, ToneColors::of(Tone::blue, false).strong);
    m_qr->setObjectName(QStringLiteral("sessionQr"));
    cardLayout->addWidget(m_qr, 0, Qt::AlignCenter);
    column->addWidget(card, 0, Qt::AlignHCenter);

    m_countdown = new QLabel;
    m_countdown->setObjectName(QStringLiteral("countdownPill"));
    m_countdown->setAlignment(Qt::AlignCenter);
    SessionPageParts::useMonospace(m_countdown, 22);
    column->addWidget(m_countdown, 0, Qt::AlignHCenter);

    m_closesAt = new QLabel;
    m_closesAt->setObjectName(QStringLiteral("closesAtLabel"));
    m_closesAt->setAlignment(Qt::AlignCenter);
    StyleRole::set(m_closesAt, StyleRole::mutedText);
    column->addWidget(m_closesAt);
    column->addStretch(1);
    return pane;
}

QWidget *QRAttendanceScreen::buildStatusPane()
{
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *heading = new QLabel(QStringLiteral("إحصائيات الحضور"));
    QFont headingFont = AppTypography::titleMediumStyle().font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto *figures = new QGridLayout;
    figures->setSpacing(8);
    // figureCard creates the number's label and stores it in the member passed by address, which
    // is how renderStatus later reaches it. The four calls must therefore run before the first
    // running state is drawn.
    figures->addWidget(SessionPageParts::figureCard(
                           QStringLiteral("الإجمالي"), Tone::blue, QStringLiteral("totalFigure"), &m_total),
        0, 0);
    figures->addWidget(SessionPageParts::figureCard(
                           QStringLiteral("حاضر"), Tone::green, QStringLiteral("presentFigure"), &m_present),
        0, 1);
    figures->addWidget(SessionPageParts::figureCard(
                           QStringLiteral("متأخر"), Tone::orange, QStringLiteral("lateFigure"), &m_late),
        1, 0);
    figures->addWidget(SessionPageParts::figureCard(
                           QStringLiteral("غائب"), Tone::red, QStringLiteral("absentFigure"), &m_absent),
        1, 1);
    column->addLayout(figures);

    auto *rateBox = new QFrame;
    StyleRole::set(rateBox, StyleRole::card);
    auto *rateColumn = new QVBoxLayout(rateBox);
    rateColumn->setContentsMargins(12, 10, 12, 10);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(new QLabel(QStringLiteral("نسبة الحضور")), 1);
    m_rate = new QLabel;
    m_rate->setObjectName(QStringLiteral("rateValue"));
    QFont rateFont = m_rate->font();
    rateFont.setBold(true);
    m_rate->setFont(rateFont);
    rateRow->addWidget(m_rate);
    rateColumn->addLayout(rateRow);
    m_rateBar = new QProgressBar;
    m_rateBar->setObjectName(QStringLiteral("rateBar"));
    // The bar counts tenths of a percent, so 87.5% is the value 875 and small changes still move
    // it. renderStatus multiplies by 10 to match.
    m_rateBar->setRange(0, 1000);
    m_rateBar->setTextVisible(false);
    m_rateBar->setFixedHeight(8);
    rateColumn->addWidget(m_rateBar);
    column->addWidget(rateBox);

    m_presentHeading = new QLabel;
    m_presentHeading->setObjectName(QStringLiteral("presentHeading"));
    m_presentHeading->setFont(headingFont);
    column->addWidget(m_presentHeading);

    m_waiting = new QLabel(QStringLiteral("في انتظار الطلاب..."));
    m_waiting->setObjectName(QStringLiteral("waitingText"));
    m_waiting->setAlignment(Qt::AlignCenter);
    StyleRole::set(m_waiting, StyleRole::mutedText);
    column->addWidget(m_waiting);

    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 4, 0);
    m_rows->setSpacing(6);
    // This stretch pushes the rows to the top and must stay the last item: renderStatus clears the
    // list down to one item and inserts new rows just before it.
    m_rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("presentList"));
    // Lets the list take the viewport's width, which it needs since the horizontal scroll bar is
    // switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return pane;
}

// Runs for each state change, countdown ticks included, so the session and status parts skip
// unchanged data by themselves.
void QRAttendanceScreen::render()
{
    const LiveSessionState &state = m_live.state();
    // Handled before anything else because the page is leaving: the message is shown, the page is
    // popped with true as its result for whoever pushed it, and no view is touched afterwards.
    if (state.step == LiveSessionStep::ended) {
        SnackBar::show(this, QStringLiteral("تم إنهاء الجلسة بنجاح"), SnackBarKind::success, 4000);
        if (AppRouter *router = AppRouter::of(this))
            router->pop(true);
        return;
    }
    m_endButton->setVisible(state.step == LiveSessionStep::running || state.step == LiveSessionStep::standIn);
    switch (state.step) {
    case LiveSessionStep::loading:
        m_body->setCurrentWidget(m_loadingView);
        return;
    case LiveSessionStep::failed:
        m_errorText->setText(state.error.isEmpty() ? QStringLiteral("حدث خطأ") : state.error);
        m_body->setCurrentWidget(m_errorView);
        return;
    case LiveSessionStep::standIn:
        m_body->setCurrentWidget(m_offlineView);
        return;
    // An ended session has already returned above; it is named here so that the switch covers it.
    // Running leaves the switch to be drawn below.
    case LiveSessionStep::running:
    case LiveSessionStep::ended:
        break;
    }
    // The three parts are filled before the running view is made current, so it never appears with
    // the texts of an earlier state.
    renderSession();
    renderCountdown();
    renderStatus();
    m_body->setCurrentWidget(m_runningView);
}

void QRAttendanceScreen::renderSession()
{
    // A state without a session is drawn as a default one, which saves the code below from testing
    // for absence.
    const LiveSession session = m_live.state().session.value_or(LiveSession());
    // The code sits beside the session in the state, not inside it, and may change while the
    // session compares equal. It is therefore passed on before the early return; placed after it,
    // a new code could stay undrawn.
    m_qr->setPayload(m_live.state().code.value_or(QString()));
    // An empty optional equals no value, so the first call draws even when the session is a
    // default one.
    if (m_drawnSession == session)
        return;
    m_drawnSession = session;
    // Without a time the pill is hidden, not left with old text, and it is shown again if a later
    // session brings one.
    const std::optional<QString> onTime = SessionTexts::timeOfDay(session.onTimeUntil);
    m_onTimePill->setVisible(onTime.has_value());
    if (onTime) {
        const ToneColors blue = ToneColors::of(Tone::blue);
        m_onTimePill->setText(QStringLiteral("✅ حضور منتظم حتى ") + *onTime);
        m_onTimePill->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 14px; padding: 6px 14px;")
                .arg(blue.deep.name(), blue.tint.name()));
    }
    const std::optional<QString> closes = SessionTexts::timeOfDay(session.closesAt);
    m_closesAt->setVisible(closes.has_value());
    if (closes)
        m_closesAt->setText(QStringLiteral("يغلق الباب في ") + *closes);
}

void QRAttendanceScreen::renderCountdown()
{
    const qint64 remaining = m_live.state().remainingSeconds;
    m_countdown->setText(SessionTexts::countdown(remaining));
    // Integer division drops the seconds, so 300 seconds still counts as 5 minutes and is blue,
    // while 299 counts as 4 and is red.
    const Tone tone = remaining / 60 >= 5 ? Tone::blue : Tone::red;
    const ToneColors colors = ToneColors::of(tone);
    // Records the tone as a number on the label, so that the current choice can be read without
    // parsing the style sheet.
    m_countdown->setProperty("tone", int(tone));
    m_countdown->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 18px; "
                       "padding: 6px 18px;")
            .arg(colors.deep.name(), colors.tint.name(), colors.border.name()));
}

void QRAttendanceScreen::renderStatus()
{
    // As with the session, a missing status is drawn as a default one, and the empty m_drawnStatus
    // lets the first call through. The comparison matters more here, because going on rebuilds
    // every arrival row.
    const LiveSessionStatus status = m_live.state().status.value_or(LiveSessionStatus());
    if (m_drawnStatus == status)
        return;
    m_drawnStatus = status;
    m_total->setText(QString::number(status.totalStudents));
    m_present->setText(QString::number(status.presentCount));
    m_late->setText(QString::number(status.lateCount));
    m_absent->setText(QString::number(status.absentCount));

    const double rate = status.attendanceRate;
    const Tone tone = rateTone(rate);
    m_rate->setText(QString::number(rate, 'f', 1) + QLatin1Char('%'));
    setTextTone(m_rate, tone);
    // The rate is clamped before scaling because the bar ignores values outside its range: 120
    // becomes 1000. The cast cuts the rest off, so 87.46 fills 874 tenths while the label beside
    // it, rounded to one decimal and not clamped, reads 87.5%.
    m_rateBar->setValue(int(qBound(0.0, rate, 100.0) * 10));
    m_rateBar->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                       "QProgressBar::chunk { border-radius: 4px; background: %2; }")
            .arg(ToneColors::of(tone).tint.name(), ToneColors::of(tone).strong.name()));

    m_presentHeading->setText(
        QStringLiteral("الحاضرون (") + QString::number(status.arrivals.size()) + QLatin1Char(')'));
    // Stops at one item to spare the trailing stretch. takeAt only detaches the item, and a layout
    // item does not own its widget, so both are deleted, the widget first while the item can still
    // name it.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Rows keep the order of the arrivals. With only the stretch left the count is 1 and the first
    // row goes in at index 0; the count is then 2 and the next goes in at index 1, still ahead of
    // the stretch.
    for (const LiveArrival &arrival : status.arrivals) {
        // An arrival without a time gets an empty detail text, and with one, the late or present
        // word comes before the time. Lateness is also passed to the row by itself, so it is not
        // lost when the time is missing.
        const std::optional<QString> at = SessionTexts::timeOfDay(arrival.checkedInAt);
        const QString detail
            = at ? (arrival.late ? QStringLiteral("تأخر ") : QStringLiteral("حضر ")) + *at : QString();
        m_rows->insertWidget(
            m_rows->count() - 1, new CheckInRow(arrival.name.value_or(QString()), detail, arrival.late));
    }
    m_waiting->setVisible(status.arrivals.isEmpty());
}
