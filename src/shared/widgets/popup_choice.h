#pragma once

class QComboBox;

// Makes a list of choices that stores each choice at once change its value only by a choice made
// in its open list. A closed QComboBox steps to the next entry on an arrow key, a typed letter or a
// turn of the wheel and reports each as chosen, so browsing it stored every entry on the way: the
// keys open the list instead (a typed letter then picks its entry there), and the wheel scrolls
// what the list lies in.
namespace PopupChoice {

void install(QComboBox *combo);

} // namespace PopupChoice
