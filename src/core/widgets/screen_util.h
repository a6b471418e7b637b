#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// The scale factors of one window size against the design size chosen for its width.
struct ScreenMetrics
{
    QSize designSize { 1440, 900 };
    QSize windowSize { 1440, 900 };
    qreal scaleWidth = 1.0;
    qreal scaleHeight = 1.0;

    // 390x844 below 600 wide, 800x1280 below 1200, 1440x900 from there on.
    static QSize designSizeFor(int windowWidth);
    static ScreenMetrics forWindow(QSize windowSize);

    qreal w(qreal designWidth) const { return designWidth * scaleWidth; }
    qreal h(qreal designHeight) const { return designHeight * scaleHeight; }
    // Radii and squares keep their shape: the smaller factor.
    qreal r(qreal designSize) const { return designSize * qMin(scaleWidth, scaleHeight); }
    // Text follows the width factor.
    qreal sp(qreal designFontSize) const { return designFontSize * scaleWidth; }

    bool operator==(const ScreenMetrics &) const = default;
};

// Screen-size scaling for the whole program: the root window is attached once and re-measured on
// every resize, and sizes written in design units (12w, 4h, 16r, 13sp) are read through it.
class ScreenUtil final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenUtil)
public:
    static ScreenUtil &instance();

    // Measures the window's inner size now and again whenever it is resized.
    void attachTo(QWidget *window);
    void setWindowSize(QSize windowSize);
    const ScreenMetrics &metrics() const { return m_metrics; }

    static qreal w(qreal v) { return instance().m_metrics.w(v); }
    static qreal h(qreal v) { return instance().m_metrics.h(v); }
    static qreal r(qreal v) { return instance().m_metrics.r(v); }
    static qreal sp(qreal v) { return instance().m_metrics.sp(v); }

    // Detaches and returns to the unscaled 1440x900 metrics (tests start from here).
    void reset();

signals:
    void metricsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScreenUtil() = default;

    ScreenMetrics m_metrics;
    QPointer<QWidget> m_window;
};
