/*
 * Caps a dialog at its parent window's size less 24 pixels per side: an 800x600 window leaves
 * 752x552, so a preferred 900x500 is requested as 752x500.
 */
#include "shared/widgets/dialog_fit.h"

#include <QDialog>

void DialogFit::resizeWithin(QDialog *dialog, QSize preferred)
{
    const QWidget *parent = dialog->parentWidget();
    if (!parent) {
        dialog->resize(preferred);
        return;
    }
    const QSize room
        = (parent->window()->size() - QSize(2 * windowMargin, 2 * windowMargin)).expandedTo(QSize(1, 1));
    dialog->setMaximumSize(dialog->maximumSize().boundedTo(room));
    dialog->resize(preferred.boundedTo(room));
}
