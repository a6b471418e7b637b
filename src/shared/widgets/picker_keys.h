#pragma once

#include <functional>

class QAbstractItemView;
class QLineEdit;
class QWidget;

// Lets a picker made of a search field over a list of rows be completed by keyboard alone, as a
// click on a row completes it: Return in the field chooses the one row a search left, Down in the
// field goes to the first row, the arrows move from row to row (Up from the first goes back to the
// field), and Return or Space chooses the row the keyboard is on. The mouse keeps its own ways.
namespace PickerKeys {

// Rows of an item view; `choose` gets the row's number in the view's model.
void install(QLineEdit *search, QAbstractItemView *list, std::function<void(int row)> choose);

// Rows that are buttons laid one under another in `column`'s layout, the hidden ones left out; a
// row is chosen as a click chooses it. Rows added to the column later are followed too.
void install(QLineEdit *search, QWidget *column);

} // namespace PickerKeys
