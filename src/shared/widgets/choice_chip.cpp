/*
 * Makes a checkable push button without a parent or group, so owning it and keeping choices
 * exclusive rest with the caller.
 */
#include "shared/widgets/choice_chip.h"

#include <QPushButton>

#include "core/theme/style_role.h"

namespace ChoiceChip {

QPushButton *make(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    StyleRole::set(button, StyleRole::chip);
    return button;
}

} // namespace ChoiceChip
