/*
 * Builds a dark page around one QR code and keeps it alive with three timers: one fetches a new
 * code, one counts the seconds down, one moves the card's pulse. The constructor creates the
 * widgets, connects the signals and only then starts the timers and the first fetch. Results do
 * not come back from the calls that ask for them: the cubit changes its state, and render() reads
 * that state together with m_secondsLeft and brings the widgets in line. The pulse goes past
 * render() and sets the card's scale directly.
 */
#include "features/attendance/presentation/universal_qr_screen.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "features/attendance/presentation/universal_qr_widgets.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/qr_view.h"

namespace {

// The page is dark in both themes: it is meant for a display at the entrance.
const QColor pageColor(0x121212);
const QColor errorColor(0xFF8A80);
// A frame every 40 ms gives 800 / 40 = 20 steps for one half of the pulse.
constexpr int pulseFrameMs = 40;

// Takes the text for the language in use at the moment of the call; labels set in the constructor
// keep that choice.
QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// Epoch milliseconds from the app's Clock. The pulse only uses the difference between two
// readings, so both must come from here.
qint64 nowMs()
{
    return Clock::instance().now().toMSecsSinceEpoch();
}

} // namespace

// The widgets are created without a parent and get one when a layout or the scroll area takes them
// in; the cubit and the timers belong to the page from the start.
UniversalQrScreen::UniversalQrScreen(AttendanceRepository &attendance, QWidget *parent)
    : QWidget(parent)
    , m_cubit(new UniversalQrCubit(attendance, this))
    , m_refreshTimer(new ClockTimer(this))
    , m_countdownTimer(new ClockTimer(this))
    , m_pulseTimer(new ClockTimer(this))
    , m_body(new QStackedLayout)
    , m_card(new QrPulseCard(qrDesignSize, violet))
    , m_countdown(new QWidget)
    , m_ring(new CountdownRing(110))
    , m_seconds(new QLabel)
    , m_unit(new QLabel(pick(u"ث", u"s")))
{
    setObjectName(QStringLiteral("universalQrScreen"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    // A style sheet also reaches child widgets, so the rule names this one object and leaves the
    // others alone.
    setStyleSheet(QStringLiteral("#universalQrScreen { background: %1; }").arg(pageColor.name()));

    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(pick(u"رجوع", u"Back"));
    // Arabic reads from right to left, so going back points to the right there.
    back->setIcon(
        AppIcons::icon(AppStrings::of().isArabic() ? AppIcon::arrowForward : AppIcon::arrowBack, Qt::white));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    auto *title = new QLabel(pick(u"QR الحضور الموحد", u"Centre attendance QR"));
    title->setObjectName(QStringLiteral("universalQrTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    bar->addWidget(back);
    bar->addWidget(title, 1);
    // Balances the back arrow so the title sits in the middle.
    bar->addSpacing(back->sizeHint().width());

    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("qrBanner"));
    banner->setStyleSheet(
        QStringLiteral("#qrBanner { border-radius: 16px; background: qlineargradient(x1:0, y1:0, "
                       "x2:1, y2:1, stop:0 #7C3AED, stop:1 #4C1D95); }"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(20, 14, 20, 14);
    auto *scanner = new QLabel;
    // The pixmap is drawn for the screen's pixel ratio, so it stays sharp on a high-density
    // display.
    scanner->setPixmap(AppIcons::pixmap(AppIcon::barcode, 28, Qt::white, devicePixelRatioF()));
    auto *bannerText = new QLabel(pick(
        u"الطلاب يمسحون هذا الكود لتسجيل الحضور", u"Students scan this code to record their attendance"));
    bannerText->setObjectName(QStringLiteral("qrBannerText"));
    bannerText->setWordWrap(true);
    bannerText->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    bannerRow->addWidget(scanner);
    bannerRow->addWidget(bannerText, 1);

    // Loading, the code, or the error.
    auto *loading = new LoadingIndicator;
    loading->setObjectName(QStringLiteral("qrLoading"));
    auto *codeHolder = new QWidget;
    auto *codeColumn = new QVBoxLayout(codeHolder);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->addWidget(m_card, 0, Qt::AlignHCenter);
    auto *errorView = new QWidget;
    errorView->setObjectName(QStringLiteral("qrErrorView"));
    auto *errorColumn = new QVBoxLayout(errorView);
    auto *errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(AppIcon::error, 64, errorColor, devicePixelRatioF()));
    errorIcon->setAlignment(Qt::AlignCenter);
    // The wording is fixed: render() only asks whether the state holds an error and does not show
    // what it says.
    auto *errorText
        = new QLabel(pick(failureMessage, u"Could not load the QR code — check the internet connection"));
    errorText->setObjectName(QStringLiteral("qrErrorText"));
    errorText->setAlignment(Qt::AlignCenter);
    errorText->setWordWrap(true);
    errorText->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(errorColor.name()));
    auto *retryButton = new QPushButton(pick(u"إعادة المحاولة", u"Try again"));
    retryButton->setObjectName(QStringLiteral("retryButton"));
    retryButton->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    retryButton->setMinimumHeight(40);
    retryButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                              "border-radius: 8px; padding: 8px 20px; }")
                                   .arg(violet.name()));
    errorColumn->addStretch();
    errorColumn->addWidget(errorIcon);
    errorColumn->addWidget(errorText);
    errorColumn->addWidget(retryButton, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    // The order of these three calls sets the page numbers render() uses: 0 loading, 1 the code, 2
    // the error.
    m_body->addWidget(loading);
    m_body->addWidget(codeHolder);
    m_body->addWidget(errorView);
    auto *bodyHolder = new QWidget;
    bodyHolder->setLayout(m_body);
    // The card fixes its size in its own constructor, so its height is already final here, before
    // any layout has run.
    bodyHolder->setMinimumHeight(m_card->height());

    // The ring with the seconds left in its middle, and the note under it.
    m_seconds->setObjectName(QStringLiteral("countdownSeconds"));
    m_seconds->setAlignment(Qt::AlignCenter);
    m_unit->setObjectName(QStringLiteral("countdownUnit"));
    m_unit->setAlignment(Qt::AlignCenter);
    // The column is laid out inside the ring widget, which makes the labels its children: they are
    // drawn over the ring, and the two stretches keep them in its middle.
    auto *ringColumn = new QVBoxLayout(m_ring);
    ringColumn->setSpacing(0);
    ringColumn->addStretch();
    ringColumn->addWidget(m_seconds);
    ringColumn->addWidget(m_unit);
    ringColumn->addStretch();
    // The 15 is written into both texts and does not follow refreshSeconds, so the two have to be
    // changed together.
    auto *note = new QLabel(
        pick(u"يتغير الكود تلقائياً كل 15 ثانية للأمان", u"For security the code changes every 15 seconds"));
    note->setObjectName(QStringLiteral("countdownNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #B0B0B0; font-size: 14px;"));
    m_countdown->setObjectName(QStringLiteral("countdown"));
    auto *countdownColumn = new QVBoxLayout(m_countdown);
    countdownColumn->setContentsMargins(0, 0, 0, 0);
    countdownColumn->addWidget(m_ring, 0, Qt::AlignHCenter);
    countdownColumn->addWidget(note);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("universalQrContent"));
    // The content covers the page's own background, so it needs the same colour again.
    content->setStyleSheet(QStringLiteral("#universalQrContent { background: %1; }").arg(pageColor.name()));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(24);
    // This stretch and the one at the end share the spare height, which centres the column on a
    // tall display.
    column->addStretch();
    column->addWidget(banner);
    column->addWidget(bodyHolder);
    column->addWidget(m_countdown);
    column->addStretch();
    auto *scroll = new QScrollArea;
    // Lets the content grow with the viewport; without it the stretches would have no spare height
    // to share.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(pageColor.name()));
    scroll->setWidget(content);
    // A fixed width lets the wrapped line take the height it needs.
    banner->setFixedWidth(520);
    column->setAlignment(banner, Qt::AlignHCenter);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(bar);
    page->addWidget(scroll, 1);

    connect(back, &QToolButton::clicked, this, [this] {
        // With no router to be found, the click does nothing.
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    connect(retryButton, &QPushButton::clicked, this, &UniversalQrScreen::retry);
    // The count stops at zero, so the ring stays empty rather than going negative if no refill has
    // come yet.
    connect(m_countdownTimer, &ClockTimer::timeout, this, [this] {
        if (m_secondsLeft > 0)
            --m_secondsLeft;
        render();
    });
    connect(m_cubit, &StateHolderBase::stateChanged, this, &UniversalQrScreen::render);
    // The refill does not wait for the answer; the new code appears when the cubit reports its
    // changed state.
    connect(m_refreshTimer, &ClockTimer::timeout, this, [this] {
        Async::start(m_cubit->refresh());
        _startCountdown();
    });
    // The scale is worked out from the time and not from a frame count, so a late tick causes a
    // jump but does not slow the pulse.
    connect(m_pulseTimer, &ClockTimer::timeout, this, [this] { m_card->setScale(pulseScale()); });

    // Must be set before the first pulse tick, because pulseScale() measures from it.
    m_pulseStartMs = nowMs();
    m_pulseTimer->start(pulseFrameMs, true);
    // Shows the cubit's state as it is now, so the page has a defined look before the fetch
    // reports anything.
    render();
    Async::start(m_cubit->refresh());
    _startCountdown();
    // Started right after the countdown, so both run over the same 15 × 1000 = 15000 ms.
    m_refreshTimer->start(refreshSeconds * 1000, true);
}

// The timers are children and are deleted only by the base class, after this class's own part is
// gone. Stopping them here keeps a tick from reaching a half-destroyed page.
UniversalQrScreen::~UniversalQrScreen()
{
    m_refreshTimer->stop();
    m_countdownTimer->stop();
    m_pulseTimer->stop();
}

// The bounds are tested from the top down, so each test may rely on the one before: 8 fails the
// first, passes the second and gives orange.
QColor UniversalQrScreen::_countdownColor(int secondsLeft)
{
    if (secondsLeft >= 9)
        return QColor(0x4CAF50);
    if (secondsLeft >= 5)
        return QColor(0xFF9800);
    return QColor(0xF44336);
}

qreal UniversalQrScreen::pulseScale() const
{
    // Forward over one period, back over the next, eased at both ends.
    const qint64 elapsed = std::max<qint64>(0, nowMs() - m_pulseStartMs) % (2 * pulseMs);
    const qreal phase = elapsed < pulseMs ? qreal(elapsed) / pulseMs : qreal(2 * pulseMs - elapsed) / pulseMs;
    return 0.95 + 0.05 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(phase);
}

// Stopping the timer first makes the new first second a whole one, instead of the rest of the one
// already running. render() is called at once so the full ring shows without waiting for a tick.
void UniversalQrScreen::_startCountdown()
{
    m_countdownTimer->stop();
    m_secondsLeft = refreshSeconds;
    m_countdownTimer->start(1000, true);
    render();
}

void UniversalQrScreen::retry()
{
    Async::start(m_cubit->retry());
    _startCountdown();
}

// Runs on every state change, every countdown tick and every refill, so it has to give the same
// picture however often it is called.
void UniversalQrScreen::render()
{
    const UniversalQrState &state = m_cubit->state();
    const bool showsCode = !state.loading && !state.error;
    // Loading wins over an error when the state holds both.
    m_body->setCurrentIndex(state.loading ? 0 : state.error ? 2 : 1);
    // A state without a text leaves the previous payload in the view.
    if (showsCode && state.qrText)
        m_card->qrView()->setPayload(*state.qrText);
    // Only the display is hidden while loading or on an error; the seconds go on counting, and the
    // ring comes back at the current value.
    m_countdown->setVisible(showsCode);
    const QColor color = _countdownColor(m_secondsLeft);
    // Dividing as qreal keeps the fraction: 6 seconds left give 6 / 15 = 0.4, where integer
    // division would give 0.
    m_ring->setProgress(qreal(m_secondsLeft) / refreshSeconds, color);
    m_seconds->setText(QString::number(m_secondsLeft));
    m_seconds->setStyleSheet(
        QStringLiteral("color: %1; font-size: 30px; font-weight: bold;").arg(color.name()));
    m_unit->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(color.name()));
}
