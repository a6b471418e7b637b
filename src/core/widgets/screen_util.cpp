/*
 * Turns a window size into scale factors and keeps the current set in one shared object. A resize
 * of the attached window reaches eventFilter(), which hands the new size to setWindowSize();
 * listeners hear metricsChanged() from there only when the metrics differ.
 */
#include "core/widgets/screen_util.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

// A window shorter than this (a split screen, a docked window) is measured as if it were this
// tall, so heights never collapse with it.
constexpr int kMinimumMeasuredHeight = 700;

} // namespace

QSize ScreenMetrics::designSizeFor(int windowWidth)
{
    if (windowWidth < 600)
        return { 390, 844 };
    if (windowWidth < 1200)
        return { 800, 1280 };
    return { 1440, 900 };
}

ScreenMetrics ScreenMetrics::forWindow(QSize windowSize)
{
    ScreenMetrics m;
    m.windowSize = windowSize;
    m.designSize = designSizeFor(windowSize.width());
    m.scaleWidth = qreal(windowSize.width()) / m.designSize.width();
    // A 1440x500 window counts as 700 tall: 700 / 900 gives about 0.78 instead of 0.56, while
    // windowSize keeps the real 500.
    m.scaleHeight = qreal(std::max(windowSize.height(), kMinimumMeasuredHeight)) / m.designSize.height();
    return m;
}

ScreenUtil &ScreenUtil::instance()
{
    static ScreenUtil util;
    return util;
}

void ScreenUtil::attachTo(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    // A null window only detaches: the last metrics stay until reset() or setWindowSize() replaces
    // them.
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    setWindowSize(window->size());
}

void ScreenUtil::setWindowSize(QSize windowSize)
{
    const ScreenMetrics next = ScreenMetrics::forWindow(windowSize);
    if (next == m_metrics)
        return;
    m_metrics = next;
    emit metricsChanged();
}

void ScreenUtil::reset()
{
    attachTo(nullptr);
    m_metrics = ScreenMetrics();
    emit metricsChanged();
}

bool ScreenUtil::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        setWindowSize(m_window->size());
    return QObject::eventFilter(watched, event);
}
