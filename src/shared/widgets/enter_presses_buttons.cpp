#include "shared/widgets/enter_presses_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "shared/widgets/app_button.h"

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

// What Enter in one of a dialog's fields means: the dialog's one main button (a filled one: primary,
// success, or danger, the colour of the expense dialog's save), when it shows exactly one. The event reaches
// the dialog only when the field did not take it (a line edit, a closed list); with a button or nothing
// focused, Qt's rule stays.
AppButton *mainButtonOf(QObject *watched)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isVisible())
        return nullptr;
    const QWidget *focus = dialog->focusWidget();
    if (!focus || focus == dialog || qobject_cast<const QAbstractButton *>(focus))
        return nullptr;
    AppButton *main = nullptr;
    for (AppButton *button : dialog->findChildren<AppButton *>()) {
        const AppButtonType type = button->type();
        if (button->window() != dialog || !button->isVisible()
            || (type != AppButtonType::primary && type != AppButtonType::success
                && type != AppButtonType::danger))
            continue;
        if (main)
            return nullptr;
        main = button;
    }
    return main;
}

// Space's press and release make the click, with the button's own checks (a disabled or busy
// button refuses it).
void pressAsSpace(QAbstractButton *button)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &press);
    QPointer<QAbstractButton> alive(button);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    if (alive)
        QCoreApplication::sendEvent(alive, &release);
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
        // Left to Qt, the dialog would press its first push button, the cancel button of most
        // dialogs here (their main button is not a push button): what was typed was lost.
        if (!button && type == QEvent::KeyPress)
            button = mainButtonOf(watched);
        if (!button)
            return false;
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            pressAsSpace(button);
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
