#pragma once

#include <QString>

class QPushButton;

namespace ChoiceChip {

// A chip that stays pressed while chosen (the theme's "chip" look), named `name`.
QPushButton *make(const QString &name, const QString &text);

} // namespace ChoiceChip
