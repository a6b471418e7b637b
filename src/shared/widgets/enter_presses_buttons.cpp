#include "shared/widgets/enter_presses_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

bool isEnter(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// The button that takes Enter as Space, or nullptr for a control that keeps Enter as it is.
QAbstractButton *pressedByEnter(QObject *watched)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || qobject_cast<QCheckBox *>(button)
        || qobject_cast<QRadioButton *>(button))
        return nullptr;
    // A dialog's push buttons press themselves on Enter already.
    if (auto *push = qobject_cast<QPushButton *>(button); push && (push->autoDefault() || push->isDefault()))
        return nullptr;
    return button;
}

class EnterFollower final : public QObject
{
public:
    explicit EnterFollower(QObject *parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(key))
            return false;
        QAbstractButton *button = pressedByEnter(watched);
        if (!button)
            return false;
        // Space's press and release make the click, with the button's own checks.
        if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(button, &press);
            QPointer<QAbstractButton> alive(button);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            if (alive)
                QCoreApplication::sendEvent(alive, &release);
        }
        return true;
    }
};

} // namespace

namespace EnterPressesButtons {

void install()
{
    static QPointer<EnterFollower> follower;
    if (follower || !qApp)
        return;
    follower = new EnterFollower(qApp);
    qApp->installEventFilter(follower);
}

} // namespace EnterPressesButtons
