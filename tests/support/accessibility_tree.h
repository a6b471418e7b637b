#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QWidget>

// What a screen reader finds of the widgets: whether the accessibility tree, walked from the
// application's root as a reader walks it, reaches an object, and what it announces as a control's
// name.
namespace AccessibilityTree {

inline bool reaches(QAccessibleInterface *node, const QObject *object, int depth = 0)
{
    if (!node || depth > 64)
        return false;
    if (node->object() == object)
        return true;
    for (int i = 0; i < node->childCount(); ++i) {
        if (reaches(node->child(i), object, depth + 1))
            return true;
    }
    return false;
}

inline bool reaches(const QObject *object)
{
    return reaches(QAccessible::queryAccessibleInterface(qApp), object);
}

inline QString nameOf(QWidget *widget)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    return node ? node->text(QAccessible::Name).trimmed() : QString();
}

// The visible, enabled controls under `root` that Tab reaches and a reader would announce without a
// name, each told by its class, object name and tooltip. A scroll area's own frame is left out: a
// reader announces its content.
inline QStringList unnamedFocusable(QWidget *root)
{
    QStringList unnamed;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (qobject_cast<QAbstractScrollArea *>(widget) && !widget->inherits("QAbstractItemView")
            && !widget->inherits("QTextEdit") && !widget->inherits("QPlainTextEdit"))
            continue;
        if (nameOf(widget).isEmpty()) {
            unnamed << QStringLiteral("%1 \"%2\" (tooltip \"%3\")")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                widget->toolTip());
        }
    }
    return unnamed;
}

} // namespace AccessibilityTree
