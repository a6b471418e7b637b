#pragma once

#include <QApplication>
#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

// What a user at the keyboard does: keys go to whatever has the keyboard focus at that moment.
namespace KeyboardUser {

// Types `text`, then presses `keys`, each on the widget that has the focus then; false when nothing
// had the focus for one of them.
inline bool press(const QString &text, const QList<Qt::Key> &keys)
{
    if (!QApplication::focusWidget())
        return false;
    QTest::keyClicks(QApplication::focusWidget(), text);
    for (const Qt::Key key : keys) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            return false;
        QTest::keyClick(focused, key);
    }
    return true;
}

// The object name of the widget that has the focus, empty when none has.
inline QString focusedName()
{
    const QWidget *focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

} // namespace KeyboardUser
