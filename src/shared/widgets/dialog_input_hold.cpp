/*
 * Watches the application's events through a filter on qApp and acts on those aimed at the window
 * a visible dialog belongs to. Listed input events are swallowed there, and an activation sends
 * the dialog back to the front. Event types not listed, a close among them, pass through.
 */
#include "shared/widgets/dialog_input_hold.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

DialogInputHold::DialogInputHold(QWidget *dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    qApp->installEventFilter(this);
}

bool DialogInputHold::eventFilter(QObject *watched, QEvent *event)
{
    // With the dialog gone, hidden or without a parent there is nothing to hold, so the event
    // passes.
    if (!m_dialog || !m_dialog->isVisible() || !m_dialog->parentWidget() || !watched->isWidgetType())
        return false;
    QWidget *held = m_dialog->parentWidget()->window();
    // A dialog that is a top-level window is its own window(), so input for it differs from `held`
    // and passes.
    if (static_cast<QWidget *>(watched)->window() != held)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        // After the activation is over, which would otherwise leave the window in front.
        QTimer::singleShot(0, m_dialog, [dialog = m_dialog] {
            if (dialog && dialog->isVisible()) {
                dialog->raise();
                dialog->activateWindow();
            }
        });
        return false;
    case QEvent::ShortcutOverride:
        // Taken, so that no shortcut of the window fires; the key itself is dropped below.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
