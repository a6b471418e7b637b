#pragma once

// Draws a ring round whichever control Tab or Shift+Tab has just moved the keyboard onto, in every
// window of the program, so that someone working without a mouse sees where they are. Text fields,
// spin boxes and lists of choices show their focus through the style sheet already, and cards made
// reachable with KeyActivation draw their own ring; neither gets a second one. A click does not
// show the ring. Calling it again changes nothing.
namespace KeyboardFocusRing {

void followTabbing();

} // namespace KeyboardFocusRing
