#include "core/theme/style_role.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

void repolish(QWidget *widget)
{
    // A widget not yet polished reads its properties at its first polish (when it is shown);
    // styling it now would be thrown away and done again under each new parent.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

void StyleRole::set(QWidget *widget, const char *role)
{
    widget->setProperty(property, QString::fromLatin1(role));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    repolish(widget);
}

void StyleRole::setState(QWidget *widget, const char *name, const QVariant &value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    repolish(widget);
    for (QWidget *child : widget->findChildren<QWidget *>())
        repolish(child);
}

void StyleRole::setHasError(QWidget *field, bool hasError)
{
    field->setProperty("hasError", hasError);
    repolish(field);
}
