#pragma once

#include <QDateTime>
#include <QWidget>

class ClockTimer;
class NetworkMonitor;
class QGraphicsOpacityEffect;

// A bar above `child` that slides in while the connectivity monitor reports the machine offline,
// saying that stored data is shown, with a button that probes the connection again.
class OfflineBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfflineBanner)
public:
    static constexpr int bannerHeight = 44;
    static constexpr qint64 slideMs = 300;

    OfflineBanner(NetworkMonitor &monitor, QWidget *child, QWidget *parent = nullptr);
    ~OfflineBanner() override;

    QWidget *banner() const { return m_banner; }
    // How far the banner is in: 0 hidden, 1 fully shown.
    double shownFraction() const { return m_shown; }

private:
    void onConnectivityChanged();
    void onFrame();
    void apply(double shown);

    NetworkMonitor &m_monitor;
    QWidget *m_banner = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    ClockTimer *m_frames = nullptr;
    double m_shown = 0;
    double m_from = 0;
    double m_target = 0;
    QDateTime m_start;
};
