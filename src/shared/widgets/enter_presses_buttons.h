#pragma once

// Enter and Return press the button that has the keyboard focus, as Space does, in every window
// of the program: outside a dialog Qt leaves them to the window, so a sidebar entry or a toolbar
// button reached with Tab did nothing on Enter. A dialog's push buttons keep Qt's own rule (the
// focused one is pressed, else the default one), check boxes and radio buttons keep Enter for the
// window. In a dialog, Enter in a field that leaves it to the dialog (a line edit, a closed list)
// presses the dialog's one main (filled) button, never another: Qt's rule would press
// its first push button, the cancel button of most of the program's dialogs. The press goes through the
// button as Space would, so a disabled or busy button refuses it. Calling it again changes nothing.
namespace EnterPressesButtons {

void install();

} // namespace EnterPressesButtons
