/*
 * Both functions take items from the front until the layout is empty; deleting an item leaves its
 * widget alive, so widgets are handled separately.
 */
#include "shared/widgets/layout_clearing.h"

#include <QLayout>
#include <QWidget>

void LayoutClearing::clearLater(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void LayoutClearing::clearNow(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
