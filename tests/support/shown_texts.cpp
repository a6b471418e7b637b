/*
 * Walks the widgets under one root, or under each visible top-level window, and gathers the texts
 * a user can see. A second pass over that same list keeps the texts the error module classes as
 * raw, so both public functions agree on what counts as shown.
 */
#include "support/shown_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "core/error/user_facing_error.h"

namespace {

void collect(const QWidget *root, QStringList &texts)
{
    // The search goes down through all descendants but leaves out `root` itself, so a label passed
    // as the root adds nothing.
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            text = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
            text = field->text();
        else if (const auto *box = qobject_cast<const QPlainTextEdit *>(widget))
            text = box->toPlainText();
        else if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
            text = rich->toPlainText();
        // The trimmed copy serves the test alone; the text is stored with its spaces.
        if (!text.trimmed().isEmpty())
            texts.append(text);
    }
}

} // namespace

QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    if (root) {
        collect(root, texts);
        return texts;
    }
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            collect(window, texts);
    }
    return texts;
}

QStringList rawTextsShown(const QWidget *root)
{
    QStringList raw;
    for (const QString &text : shownTexts(root)) {
        if (UserFacingError::isRaw(text))
            raw.append(text);
    }
    return raw;
}
