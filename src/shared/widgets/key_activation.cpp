/*
 * Gives a plain widget the keyboard behaviour of a button by filtering its events from outside.
 * install() makes the card focusable and creates an Activation; key presses there schedule the
 * action, while focus and resize events drive the ring. The Activation and its ring are children
 * of the card and are deleted with it.
 */
#include "shared/widgets/key_activation.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "shared/widgets/focus_ring.h"

namespace {

class Activation final : public QObject
{
public:
    Activation(QWidget *card, std::function<void()> activate)
        : QObject(card)
        , m_card(card)
        , m_ring(new FocusRing(card))
        , m_activate(std::move(activate))
    {
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_card)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Enter on the number pad carries the keypad modifier, so that one is let through;
            // Ctrl+Enter or Shift+Space is left to the card.
            if (key->modifiers() & ~Qt::KeypadModifier)
                return false;
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space)
                return false;
            QTimer::singleShot(0, m_card, m_activate);
            return true;
        }
        case QEvent::FocusIn:
            // A click brings the focus too, and a ring then would hide the look the click gives
            // the card (a selected card's border): the ring is the keyboard's.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
                m_ring->showOverControl();
            break;
        case QEvent::FocusOut:
            m_ring->hide();
            break;
        case QEvent::Resize:
            // The ring is in no layout, so it has to be resized by hand.
            m_ring->setGeometry(m_card->rect());
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_card;
    FocusRing *m_ring;
    std::function<void()> m_activate;
};

} // namespace

namespace KeyActivation {

void install(QWidget *card, const QString &name, std::function<void()> activate)
{
    card->setFocusPolicy(Qt::StrongFocus);
    card->setAccessibleName(name);
    // Call once per card, as each call adds another filter and another ring.
    new Activation(card, std::move(activate));
}

} // namespace KeyActivation
