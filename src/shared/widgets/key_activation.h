#pragma once

#include <QString>

#include <functional>

class QWidget;

// Makes a card that opens something on a click reachable with Tab and opened with Enter, Return or
// Space, as a button is, with a ring drawn round it while it has the keyboard focus. `name` is what
// a screen reader says of it. The action runs once the key's event is over, as it may draw the card
// anew; it does not run for a card deleted meanwhile.
namespace KeyActivation {

void install(QWidget *card, const QString &name, std::function<void()> activate);

} // namespace KeyActivation
