#include "shared/widgets/popup_choice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

bool movesToAnotherEntry(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// A letter or digit, which a closed list takes for the start of an entry to step to. Space opens
// the list already.
bool isTyped(const QKeyEvent &key)
{
    return key.key() != Qt::Key_Space && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && !key.text().isEmpty() && key.text().at(0).isPrint();
}

class ClosedListKeys final : public QObject
{
public:
    explicit ClosedListKeys(QComboBox *combo)
        : QObject(combo)
        , m_combo(combo)
    {
        combo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type first: the list is made on the first call for it, which sends the box events.
        if (watched != m_combo || (event->type() != QEvent::Wheel && event->type() != QEvent::KeyPress)
            || m_combo->view()->isVisible())
            return false;
        if (event->type() == QEvent::Wheel) {
            // Left unaccepted, the turn goes on to the widgets the list lies in.
            event->ignore();
            return true;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool typed = isTyped(*key);
        if (!typed && !movesToAnotherEntry(*key))
            return false;
        m_combo->showPopup();
        if (typed) {
            QKeyEvent search(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_combo->view(), &search);
        }
        return true;
    }

private:
    QComboBox *m_combo;
};

} // namespace

namespace PopupChoice {

void install(QComboBox *combo)
{
    new ClosedListKeys(combo);
}

} // namespace PopupChoice
