/*
 * Filters the events of the component and of the window around it. A parent change or a show leads
 * through attach() to the window now in charge, and a resize of that window leads to measure(),
 * which compares the width with the answer kept in m_wide.
 */
#include "shared/widgets/window_width_watcher.h"

#include <QEvent>
#include <QWidget>

WindowWidthWatcher::WindowWidthWatcher(QWidget *component)
    : QObject(component)
    , m_component(component)
    , m_wide(isWideWindow(component))
{
    component->installEventFilter(this);
    attach();
}

bool WindowWidthWatcher::isWideWindow(const QWidget *widget)
{
    return widget->window()->width() >= wideFrom;
}

void WindowWidthWatcher::attach()
{
    QWidget *window = m_component->window();
    if (window != m_window) {
        // When the component is its own window, its filter stays: without it, later parent changes
        // and shows would go unnoticed.
        if (m_window && m_window != m_component)
            m_window->removeEventFilter(this);
        m_window = window;
        if (window != m_component)
            window->installEventFilter(this);
    }
    measure();
}

void WindowWidthWatcher::measure()
{
    emit windowResized();
    const bool wide = isWideWindow(m_component);
    // Going from 590 to 610 emits wideChanged(true); from 610 to 800 only windowResized().
    if (wide == m_wide)
        return;
    m_wide = wide;
    emit wideChanged(wide);
}

bool WindowWidthWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_component && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        attach();
    if (watched == m_window && event->type() == QEvent::Resize)
        measure();
    return QObject::eventFilter(watched, event);
}
