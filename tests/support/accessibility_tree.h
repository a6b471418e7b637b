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

// The visible, enabled controls under `root` that Tab stops at. A scroll area's own frame is left
// out: a reader announces its content.
inline QList<QWidget *> focusable(QWidget *root)
{
    QList<QWidget *> controls;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        // Its focus goes to another (a tab widget's to its tab bar), which is what a reader announces.
        if (widget->focusProxy())
            continue;
        if (qobject_cast<QAbstractScrollArea *>(widget) && !widget->inherits("QAbstractItemView")
            && !widget->inherits("QTextEdit") && !widget->inherits("QPlainTextEdit"))
            continue;
        controls.append(widget);
    }
    return controls;
}

// A control as a failure message tells it, with the nearest named widget it lies in.
inline QString describe(QWidget *widget)
{
    QWidget *named = widget->parentWidget();
    while (named && named->objectName().isEmpty())
        named = named->parentWidget();
    return QStringLiteral("%1 \"%2\" (tooltip \"%3\", text \"%4\") in \"%5\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), widget->toolTip(),
            widget->property("text").toString(), named ? named->objectName() : QString());
}

// The controls under `root` that Tab reaches and a reader would announce without a name, each told
// by its class, object name, tooltip and the text it shows.
inline QStringList unnamedFocusable(QWidget *root)
{
    QStringList unnamed;
    for (QWidget *widget : focusable(root)) {
        if (nameOf(widget).isEmpty())
            unnamed << describe(widget);
    }
    return unnamed;
}

} // namespace AccessibilityTree
