/*
 * Stacks three children and shows the one that fits the width of the top-level window. Two routes
 * lead to a new choice: the widget's own events, and a filter on the window's resizes that
 * followWindow() moves when the widget lands under another window. The choice is worked out afresh
 * each time, so no device class is stored.
 */
#include "core/widgets/responsive_layout.h"

#include <QEvent>
#include <QStackedLayout>

#include "core/widgets/responsive_utils.h"

ResponsiveLayout::ResponsiveLayout(QWidget *mobile, QWidget *tablet, QWidget *desktop, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_mobile(mobile)
    , m_tablet(tablet)
    , m_desktop(desktop)
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_mobile);
    m_stack->addWidget(m_tablet);
    m_stack->addWidget(m_desktop);
    followWindow();
    choose();
}

QWidget *ResponsiveLayout::currentChild() const
{
    return m_stack->currentWidget();
}

bool ResponsiveLayout::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        followWindow();
        choose();
        break;
    case QEvent::Resize:
        choose();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ResponsiveLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        choose();
    return QWidget::eventFilter(watched, event);
}

void ResponsiveLayout::followWindow()
{
    // The class comes from the window's width, which can change while this widget keeps its own.
    QWidget *window = this->window();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // As its own window the widget already sees its resizes in event(), so a filter on itself
    // would only make it choose twice.
    if (m_window != this)
        m_window->installEventFilter(this);
}

void ResponsiveLayout::choose()
{
    m_stack->setCurrentWidget(ResponsiveUtils::responsiveValue(this, m_desktop, m_mobile, m_tablet));
}
