/*
 * Shows a turning arc during a wait and arms one timer when the page is first shown. When it
 * fires, onFailSafe() asks the centre callbacks whether loading is still open and, if so, starts
 * the finish from the local cache.
 */
#include "core/widgets/startup_loading_screen.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// An arc that turns while the page waits.
class Spinner final : public QWidget
{
public:
    explicit Spinner(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("loadingSpinner"));
        setFixedSize(40, 40);
        m_ticker.setInterval(16);
        connect(&m_ticker, &QTimer::timeout, this, [this] {
            // Steps of 8 degrees every 16 ms make a full turn in 45 ticks, about 0.72 seconds.
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_ticker.start(); }
    void hideEvent(QHideEvent *) override { m_ticker.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), 4);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // drawArc() counts in sixteenths of a degree, counter-clockwise, so the negated angle
        // turns the arc clockwise. The inset of 4 keeps the wide pen inside the widget.
        painter.drawArc(rect().adjusted(4, 4, -4, -4), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_ticker;
    int m_angle = 0;
};

} // namespace

StartupLoadingScreen::StartupLoadingScreen(CenterAccess center, QWidget *parent)
    : QWidget(parent)
    , m_center(std::move(center))
{
    setObjectName(QStringLiteral("startupLoadingScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new Spinner, 0, Qt::AlignCenter);
}

StartupLoadingScreen::~StartupLoadingScreen() = default;

void StartupLoadingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page hidden and shown again keeps its first timer, so the wait is not prolonged.
    if (m_failSafe)
        return;
    m_failSafe = new ClockTimer(this);
    connect(m_failSafe, &ClockTimer::timeout, this, &StartupLoadingScreen::onFailSafe);
    m_failSafe->start(failSafeMs, false);
}

void StartupLoadingScreen::onFailSafe()
{
    // A page the router has already taken away is hidden until it is deleted.
    if (!isVisible() || !m_center.isInitialized || m_center.isInitialized())
        return;
    Console::print(QStringLiteral("⏱️ [StartupLoading] Fail-safe fired — forcing local cache init"));
    if (m_center.finishFromLocalCache)
        Async::start(m_center.finishFromLocalCache(QStringLiteral("loading_failsafe")));
}
