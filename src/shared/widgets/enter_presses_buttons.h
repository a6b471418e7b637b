#pragma once

// Enter and Return press the button that has the keyboard focus, as Space does, in every window
// of the program: outside a dialog Qt leaves them to the window, so a sidebar entry or a toolbar
// button reached with Tab did nothing on Enter. A dialog's push buttons keep Qt's own rule (the
// focused one is pressed, else the default one), check boxes and radio buttons keep Enter for the
// window. The press goes through the button as Space would, so a disabled or busy button refuses it.
// Calling it again changes nothing.
namespace EnterPressesButtons {

void install();

} // namespace EnterPressesButtons
