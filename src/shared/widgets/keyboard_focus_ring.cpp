/*
 * Filters the events of the whole application and puts a ring on the control that Tab or Backtab
 * has just reached. The ring is made at the first such focus and then moved by changing its
 * parent, which also records the control it marks. The filter returns false throughout, so events
 * go on to their receivers.
 */
#include "shared/widgets/keyboard_focus_ring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "shared/widgets/focus_ring.h"

namespace {

// A control with a FocusRing of its own, such as a card set up by KeyActivation, needs no second
// one. Only direct children count, since a ring deeper down marks another control.
bool showsItsOwnFocus(const QWidget *control)
{
    if (qobject_cast<const QLineEdit *>(control) || qobject_cast<const QTextEdit *>(control)
        || qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QAbstractSpinBox *>(control)
        || qobject_cast<const QComboBox *>(control))
        return true;
    return control->findChild<FocusRing *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

bool cameByKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

// One ring for the whole program, moved onto each control the keyboard reaches.
class TabbingFollower final : public QObject
{
public:
    explicit TabbingFollower(QObject *parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            onFocusIn(watched, static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::FocusOut:
            if (m_ring && watched == m_ring->parent())
                m_ring->hide();
            break;
        case QEvent::Resize:
            if (m_ring && m_ring->isVisible() && watched == m_ring->parent())
                m_ring->setGeometry(m_ring->parentWidget()->rect());
            break;
        default:
            break;
        }
        return false;
    }

private:
    void onFocusIn(QObject *watched, Qt::FocusReason reason)
    {
        if (!watched->isWidgetType() || !cameByKeyboard(reason))
            return;
        auto *control = static_cast<QWidget *>(watched);
        // The shared ring is itself a direct child of the control it last marked, so
        // showsItsOwnFocus() would turn that control away on a second visit; the parent check
        // skips the test there.
        if (control == m_ring || ((!m_ring || m_ring->parent() != control) && showsItsOwnFocus(control)))
            return;
        // The ring is deleted along with the control it sits on; the QPointer is then null and a
        // new ring is made.
        if (!m_ring)
            m_ring = new FocusRing(control);
        else if (m_ring->parent() != control)
            m_ring->setParent(control);
        // Needed after a move too, as setParent() hides the widget.
        m_ring->showOverControl();
    }

    QPointer<FocusRing> m_ring;
};

} // namespace

namespace KeyboardFocusRing {

void followTabbing()
{
    static QPointer<TabbingFollower> follower;
    // A repeated call does nothing, so events are not filtered twice.
    if (follower || !qApp)
        return;
    follower = new TabbingFollower(qApp);
    qApp->installEventFilter(follower);
}

} // namespace KeyboardFocusRing
