/*
 * Stacks a title, an input and an optional error line in a new box that has no parent yet; the
 * layout makes the box their parent, so the caller has only the box to place.
 */
#include "shared/widgets/form_field.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/style_role.h"

QWidget *FormField::labelled(const QString &label, QWidget *input, QLabel *error)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *title = new QLabel(label);
    StyleRole::set(title, StyleRole::fieldLabel);
    title->setBuddy(input);
    // What a screen reader says of the field: the label the eye reads above it.
    if (input->accessibleName().isEmpty())
        input->setAccessibleName(label);
    column->addWidget(title);
    column->addWidget(input);
    if (error)
        column->addWidget(error);
    return box;
}

QLabel *FormField::errorLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    StyleRole::set(label, StyleRole::errorText);
    // An explicit hide() outlasts the showing of the parent, so the line waits for its own show().
    label->hide();
    return label;
}
