#include "features/attendance/presentation/qr_attendance_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/attendance/presentation/check_in_row.h"
#include "features/attendance/presentation/session_page_parts.h"
#include "features/attendance/presentation/session_texts.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/qr_view.h"
#include "shared/widgets/snack_bar.h"

using SessionPageParts::setTextTone;

namespace {

const QString takeAttendanceRoute = QStringLiteral("/attendance/take");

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

QRAttendanceScreen::QRAttendanceScreen(AttendanceRepository &attendance, QString groupId, QString groupName,
                                       int durationMinutes, int onTimeMinutes, QWidget *parent)
    : QWidget(parent),
      groupId(std::move(groupId)),
      groupName(std::move(groupName)),
      durationMinutes(durationMinutes),
      onTimeMinutes(onTimeMinutes),
      m_attendance(attendance)
{
    setObjectName(QStringLiteral("qrAttendanceScreen"));
    buildUi();
    render();
    Async::start(_startSession());
}

QRAttendanceScreen::~QRAttendanceScreen() = default;

std::optional<QString> QRAttendanceScreen::sessionId() const
{
    if (!m_session)
        return std::nullopt;
    const QJsonValue id = m_session->value(QStringLiteral("session_id"));
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

bool QRAttendanceScreen::isOfflinePlaceholder() const
{
    return m_session && m_session->value(QStringLiteral("offline")).toBool(false)
        && !m_session->contains(QStringLiteral("session_id"));
}

QCoro::Task<> QRAttendanceScreen::_startSession()
{
    m_loading = true;
    m_error.reset();
    render();
    QPointer<QRAttendanceScreen> self(this);
    try {
        const QJsonObject session = co_await m_attendance.startAttendanceSession(groupId);
        if (!self)
            co_return;
        m_session = session;
        m_loading = false;
        _updateRemainingTime();
        delete m_countdownTimer;
        delete m_pollTimer;
        // Without a session on the backend there is nothing to count down to or to poll.
        if (isOfflinePlaceholder()) {
            render();
            co_return;
        }
        m_countdownTimer = new ClockTimer(this);
        connect(m_countdownTimer, &ClockTimer::timeout, this, [this] {
            _updateRemainingTime();
            renderCountdown();
        });
        m_countdownTimer->start(countdownIntervalMs, true);
        m_pollTimer = new ClockTimer(this);
        connect(m_pollTimer, &ClockTimer::timeout, this, [this] { Async::start(_refreshStatus()); });
        m_pollTimer->start(pollIntervalMs, true);
        render();
        co_await _refreshStatus();
    } catch (...) {
        if (!self)
            co_return;
        m_loading = false;
        m_error = errorText(std::current_exception()).remove(QStringLiteral("Exception:")).trimmed();
        render();
    }
}

QCoro::Task<> QRAttendanceScreen::_refreshStatus()
{
    if (!m_session)
        co_return;
    QPointer<QRAttendanceScreen> self(this);
    try {
        const QJsonValue id = m_session->value(QStringLiteral("session_id"));
        if (!id.isString())
            throw std::runtime_error("The session has no id");
        const QJsonObject status = co_await m_attendance.getAttendanceSessionStatus(id.toString());
        if (!self)
            co_return;
        m_status = status;
        renderStatus();
    } catch (...) {
        Console::print(QStringLiteral("Error refreshing status: ") + errorText(std::current_exception()));
    }
}

void QRAttendanceScreen::_updateRemainingTime()
{
    if (!m_session)
        return;
    const JsonRead::Field closesAt = JsonRead::field(*m_session, QStringLiteral("closes_at"));
    if (closesAt.isPresent()) {
        if (const std::optional<QDateTime> closes = JsonRead::dateTime(closesAt))
            m_remainingSeconds = qMax<qint64>(0, Clock::instance().now().msecsTo(*closes) / 1000);
        return;
    }
    if (m_status) {
        const JsonRead::Field remaining = JsonRead::field(*m_status, QStringLiteral("time_remaining_seconds"));
        if (const std::optional<qint64> seconds = JsonRead::truncatedWhole(remaining))
            m_remainingSeconds = *seconds;
    }
}

void QRAttendanceScreen::_endSession()
{
    auto *dialog = new ConfirmDialog(QStringLiteral("إنهاء الحضور"), QStringLiteral("هل تريد إنهاء جلسة الحضور وتسجيل الغائبين؟"),
                                     QStringLiteral("إلغاء"), QStringLiteral("إنهاء وتسجيل الغائبين"),
                                     {QStringLiteral("endSessionDialog"), QStringLiteral("endSessionQuestion"),
                                      QStringLiteral("endSessionCancel"), QStringLiteral("endSessionConfirm")},
                                     true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [this] { Async::start(endConfirmed()); });
    dialog->open();
}

QCoro::Task<> QRAttendanceScreen::endConfirmed()
{
    if (!m_session || m_ending)
        co_return;
    m_ending = true;
    QPointer<QRAttendanceScreen> self(this);
    try {
        const std::optional<QString> id = sessionId();
        // Offline the repository refuses before it needs an id; online there must be one.
        if (!id && NetworkMonitor::instance().isOnline())
            throw std::runtime_error("لا توجد جلسة نشطة");
        co_await m_attendance.endAttendanceSession(id.value_or(QString()));
        if (!self)
            co_return;
        m_ending = false;
        SnackBar::show(this, QStringLiteral("تم إنهاء الجلسة بنجاح"), SnackBarKind::success, 4000);
        if (AppRouter *router = AppRouter::of(this))
            router->pop(true);
    } catch (...) {
        if (!self)
            co_return;
        m_ending = false;
        SnackBar::show(this, QStringLiteral("فشل: ") + errorText(std::current_exception()), SnackBarKind::failure);
    }
}

void QRAttendanceScreen::openManualAttendance()
{
    // The session, its timers and its polls go on underneath the marking screen.
    if (AppRouter *router = AppRouter::of(this))
        Async::start(router->push(takeAttendanceRoute, QVariantMap{{QStringLiteral("groupId"), groupId}}));
}

void QRAttendanceScreen::buildUi()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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
    connect(retry, &QAbstractButton::clicked, this, [this] { Async::start(_startSession()); });
    buttons->addWidget(retry);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return view;
}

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

    m_onTimePill = new QLabel;
    m_onTimePill->setObjectName(QStringLiteral("onTimePill"));
    m_onTimePill->setAlignment(Qt::AlignCenter);
    column->addWidget(m_onTimePill, 0, Qt::AlignHCenter);

    QFrame *card = SessionPageParts::whiteCard();
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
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
    figures->addWidget(SessionPageParts::figureCard(QStringLiteral("الإجمالي"), Tone::blue, QStringLiteral("totalFigure"), &m_total), 0, 0);
    figures->addWidget(SessionPageParts::figureCard(QStringLiteral("حاضر"), Tone::green, QStringLiteral("presentFigure"), &m_present), 0, 1);
    figures->addWidget(SessionPageParts::figureCard(QStringLiteral("متأخر"), Tone::orange, QStringLiteral("lateFigure"), &m_late), 1, 0);
    figures->addWidget(SessionPageParts::figureCard(QStringLiteral("غائب"), Tone::red, QStringLiteral("absentFigure"), &m_absent), 1, 1);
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
    m_rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("presentList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return pane;
}

void QRAttendanceScreen::render()
{
    m_endButton->setVisible(m_session.has_value() && !m_loading && !m_error);
    if (m_loading) {
        m_body->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        m_errorText->setText(m_error->isEmpty() ? QStringLiteral("حدث خطأ") : *m_error);
        m_body->setCurrentWidget(m_errorView);
        return;
    }
    if (isOfflinePlaceholder()) {
        m_body->setCurrentWidget(m_offlineView);
        return;
    }
    const QJsonObject session = m_session.value_or(QJsonObject());
    const std::optional<QString> onTime = SessionTexts::timeOfDay(session.value(QStringLiteral("on_time_until")));
    m_onTimePill->setVisible(onTime.has_value());
    if (onTime) {
        const ToneColors blue = ToneColors::of(Tone::blue);
        m_onTimePill->setText(QStringLiteral("✅ حضور منتظم حتى ") + *onTime);
        m_onTimePill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 14px; padding: 6px 14px;")
                                        .arg(blue.deep.name(), blue.tint.name()));
    }
    m_qr->setPayload(session.value(QStringLiteral("session_token")).toString());
    const std::optional<QString> closes = SessionTexts::timeOfDay(session.value(QStringLiteral("closes_at")));
    m_closesAt->setVisible(closes.has_value());
    if (closes)
        m_closesAt->setText(QStringLiteral("يغلق الباب في ") + *closes);
    renderCountdown();
    renderStatus();
    m_body->setCurrentWidget(m_runningView);
}

void QRAttendanceScreen::renderCountdown()
{
    m_countdown->setText(SessionTexts::countdown(m_remainingSeconds));
    const Tone tone = m_remainingSeconds / 60 >= 5 ? Tone::blue : Tone::red;
    const ToneColors colors = ToneColors::of(tone);
    m_countdown->setProperty("tone", int(tone));
    m_countdown->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 18px; "
                                              "padding: 6px 18px;")
                                   .arg(colors.deep.name(), colors.tint.name(), colors.border.name()));
}

void QRAttendanceScreen::renderStatus()
{
    const QJsonObject status = m_status.value_or(QJsonObject());
    const auto whole = [&status](const char *key) {
        return QString::number(JsonRead::truncatedWhole(JsonRead::field(status, QString::fromLatin1(key))).value_or(0));
    };
    m_total->setText(whole("total_students"));
    m_present->setText(whole("present_count"));
    m_late->setText(whole("late_count"));
    m_absent->setText(whole("absent_count"));

    const double rate = JsonRead::strictReal(JsonRead::field(status, QStringLiteral("attendance_rate"))).value_or(0);
    const Tone tone = rateTone(rate);
    m_rate->setText(QString::number(rate, 'f', 1) + QLatin1Char('%'));
    setTextTone(m_rate, tone);
    m_rateBar->setValue(int(qBound(0.0, rate, 100.0) * 10));
    m_rateBar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                                            "QProgressBar::chunk { border-radius: 4px; background: %2; }")
                                 .arg(ToneColors::of(tone).tint.name(), ToneColors::of(tone).strong.name()));

    const QJsonArray students = status.value(QStringLiteral("present_students")).toArray();
    m_presentHeading->setText(QStringLiteral("الحاضرون (") + QString::number(students.size()) + QLatin1Char(')'));
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (const QJsonValue &value : students) {
        const QJsonObject entry = value.toObject();
        const bool late = entry.value(QStringLiteral("status")).toString() == QStringLiteral("late");
        const std::optional<QString> at = SessionTexts::timeOfDay(entry.value(QStringLiteral("check_in_time")));
        const QString detail = at ? (late ? QStringLiteral("تأخر ") : QStringLiteral("حضر ")) + *at : QString();
        m_rows->insertWidget(m_rows->count() - 1,
                             new CheckInRow(entry.value(QStringLiteral("name")).toString(), detail, late));
    }
    m_waiting->setVisible(students.isEmpty());
}
