#include "core/theme/style_role.h"

#include <QStyle>
#include <QWidget>

namespace {

void repolish(QWidget *widget)
{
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

void StyleRole::setHasError(QWidget *field, bool hasError)
{
    field->setProperty("hasError", hasError);
    repolish(field);
}
