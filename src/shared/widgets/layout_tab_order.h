#pragma once

class QWidget;

// Puts the Tab order of the controls inside `root` in the order its layouts place them: depth
// first, each layout's items in turn, so that Tab reads a page as it stands. Parts made anew after
// the page (figures drawn when they arrive) otherwise join the end of the window's Tab order, behind
// everything below them. A widget laid out without a layout keeps the order its controls have.
namespace LayoutTabOrder {

void apply(QWidget *root);

} // namespace LayoutTabOrder
