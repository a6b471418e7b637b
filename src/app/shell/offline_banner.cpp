/*
 * Stacks a bar above the given child and slides it in when the monitor goes offline and out when
 * it comes back. One number, m_shown, from 0 (hidden) to 1 (full), drives the bar's height,
 * opacity and visibility through apply. A change of connectivity sets a target and starts the
 * timer; each frame then works out the value from the elapsed time and asks for the next frame
 * until the target is reached.
 */
#include "app/shell/offline_banner.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/offline/network_monitor.h"
#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"
#include "platform/async.h"
#include "platform/clock.h"

namespace {

constexpr qint64 frameMs = 16;

double easeInOut(double t)
{
    // Slow at both ends and symmetric about the middle: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75
    // gives 0.9375.
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

} // namespace

OfflineBanner::OfflineBanner(NetworkMonitor &monitor, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_monitor(monitor)
{
    setObjectName(QStringLiteral("offlineBanner"));

    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("offlineBannerBar"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    auto *icon = new QLabel;
    const QColor onBanner = ThemeManager::instance().theme().roles.onFilled;
    icon->setPixmap(AppIcons::pixmap(AppIcon::wifiOff, 20, onBanner, devicePixelRatioF()));
    auto *text = new QLabel(QStringLiteral("أنت غير متصل بالإنترنت - تُعرض البيانات المخزنة"));
    text->setObjectName(QStringLiteral("offlineBannerText"));
    auto *retry
        = new QPushButton(AppIcons::icon(AppIcon::refresh, onBanner), QStringLiteral("إعادة المحاولة"));
    retry->setObjectName(QStringLiteral("offlineRetryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(retry);

    m_opacity = new QGraphicsOpacityEffect(m_banner);
    m_banner->setGraphicsEffect(m_opacity);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_banner);
    column->addWidget(child, 1);

    m_frames = new ClockTimer(this);
    connect(m_frames, &ClockTimer::timeout, this, &OfflineBanner::onFrame);
    connect(&m_monitor, &NetworkMonitor::changed, this, &OfflineBanner::onConnectivityChanged);
    // A probe already running makes the monitor answer with what it knows at once.
    connect(retry, &QPushButton::clicked, this, [this] { Async::start(m_monitor.checkConnection()); });

    // The first state is applied without a slide, so a program started offline shows the full bar
    // at once.
    m_target = m_monitor.isOnline() ? 0 : 1;
    apply(m_target);
}

OfflineBanner::~OfflineBanner() = default;

void OfflineBanner::onConnectivityChanged()
{
    const double target = m_monitor.isOnline() ? 0 : 1;
    // A signal that does not alter the online state must not restart a slide in progress.
    if (target == m_target)
        return;
    m_target = target;
    // Starts from what is on screen, so a reversal does not jump: turned back at 0.4, the bar goes
    // from 0.4 to 0.
    m_from = m_shown;
    m_start = Clock::instance().now();
    m_frames->start(frameMs, false);
}

void OfflineBanner::onFrame()
{
    const qint64 elapsed = m_start.msecsTo(Clock::instance().now());
    // A late frame is clamped to 1, so the slide ends exactly on its target.
    const double t = std::clamp(double(elapsed) / slideMs, 0.0, 1.0);
    apply(m_from + (m_target - m_from) * easeInOut(t));
    // The last wait is shortened to fit: with 10 ms left it is 10, not 16.
    if (t < 1.0)
        m_frames->start(std::min(frameMs, slideMs - elapsed), false);
}

void OfflineBanner::apply(double shown)
{
    m_shown = shown;
    m_banner->setFixedHeight(int(std::lround(bannerHeight * shown)));
    m_opacity->setOpacity(shown);
    // At 0 the bar is hidden altogether, so its button cannot be reached while online.
    m_banner->setVisible(shown > 0);
}
