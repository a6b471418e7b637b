#include "shared/widgets/redraw_focus.h"

#include "shared/widgets/focus_ring.h"

RedrawFocus::RedrawFocus(QWidget &area)
    : m_area(area)
{
}

void RedrawFocus::beforeRedraw()
{
    // The window's focus, also while a dialog of the area is in front: it is what comes back.
    QWidget *focused = m_area.window()->focusWidget();
    if (isHeld(focused))
        return; // for the control noted at an earlier redraw
    forget();
    if (!focused || focused == &m_area || !m_area.isAncestorOf(focused)
        || focused->window() != m_area.window())
        return;
    m_control = focused;
    m_name = focused->objectName();
    m_place = shownNamed(m_name).indexOf(focused);
    const FocusRing *ring = focused->findChild<FocusRing *>(QString(), Qt::FindDirectChildrenOnly);
    m_hadRing = ring && ring->isVisible();
    m_area.setFocus(Qt::OtherFocusReason);
}

void RedrawFocus::afterRedraw()
{
    if (m_control || !m_name.isEmpty())
        QMetaObject::invokeMethod(
            &m_area, [this] { restore(); }, Qt::QueuedConnection);
}

bool RedrawFocus::isHeld(const QWidget *focused) const
{
    // Nothing has the focus when a handler gave it to an old control, deleted since.
    return (!focused || focused == &m_area) && (m_control || !m_name.isEmpty());
}

void RedrawFocus::restore()
{
    if (!isHeld(m_area.window()->focusWidget())) {
        forget();
        return;
    }
    QWidget *control = m_control && m_control->isVisible() ? m_control.data() : nullptr;
    // A control of the name that takes no focus (a logo drawn where a button was) is none.
    const auto focusable
        = [](QWidget *widget) { return widget && widget->focusPolicy() != Qt::NoFocus ? widget : nullptr; };
    if (!control && !m_name.isEmpty())
        control = focusable(shownNamed(m_name).value(m_place));
    if (!control && m_standIns.contains(m_name))
        control = focusable(shownNamed(m_standIns.value(m_name)).value(0));
    if (!control || !control->isEnabled())
        return;
    const Qt::FocusReason reason = m_hadRing ? Qt::TabFocusReason : Qt::OtherFocusReason;
    forget();
    control->setFocus(reason);
}

void RedrawFocus::setStandIn(const QString &name, const QString &standIn)
{
    m_standIns.insert(name, standIn);
}

void RedrawFocus::forget()
{
    m_control = nullptr;
    m_name.clear();
    m_place = -1;
    m_hadRing = false;
}

QList<QWidget *> RedrawFocus::shownNamed(const QString &name) const
{
    QList<QWidget *> shown;
    if (name.isEmpty())
        return shown;
    for (QWidget *widget : m_area.findChildren<QWidget *>(name)) {
        if (widget->isVisible())
            shown.append(widget);
    }
    return shown;
}
