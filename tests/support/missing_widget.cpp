/*
 * Turns the widgets on screen into the text of a MissingWidget failure. describeShown() walks one
 * root or the visible windows, describe() adds a line for each widget with a name or text, and the
 * result is cut to kMostLines.
 */
#include "support/missing_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

// Enough lines to recognise the screen; a long list would bury the failure itself.
constexpr int kMostLines = 80;

QString shownText(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    // An empty field is recognised by its placeholder.
    if (auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    return {};
}

void describe(const QWidget *widget, QStringList &lines)
{
    // Line breaks become single spaces, so that a widget takes one line of the list.
    const QString text = shownText(widget).simplified().left(60);
    if (widget->objectName().isEmpty() && text.isEmpty())
        return;
    QString line = QStringLiteral("  %1 %2").arg(
        QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    if (!text.isEmpty())
        line += QStringLiteral(" \"%1\"").arg(text);
    lines.append(line);
}

void describeTree(const QWidget *root, QStringList &lines)
{
    // The root is listed even when hidden; below it only visible widgets are. findChildren already
    // reaches all depths, so there is no recursion.
    describe(root, lines);
    for (const QWidget *child : root->findChildren<QWidget *>()) {
        if (child->isVisible())
            describe(child, lines);
    }
}

} // namespace

QString describeShown(const QWidget *root)
{
    QStringList lines;
    if (root) {
        describeTree(root, lines);
    } else {
        for (const QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                describeTree(top, lines);
        }
    }
    if (lines.isEmpty())
        return QStringLiteral("  (nothing)");
    // The total is taken before the cut: 100 lines leave 80 and "… and 20 more".
    const qsizetype total = lines.size();
    if (total > kMostLines) {
        lines = lines.mid(0, kMostLines);
        lines.append(QStringLiteral("  … and %1 more").arg(total - kMostLines));
    }
    return lines.join(u'\n');
}

MissingWidget::MissingWidget(const QString &lookedFor, const QWidget *root)
    : std::runtime_error(
        QStringLiteral("not found: %1\nshown:\n%2").arg(lookedFor, describeShown(root)).toStdString())
{
}
