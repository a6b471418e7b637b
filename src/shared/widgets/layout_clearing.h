#pragma once

class QLayout;

namespace LayoutClearing {

// Empties the layout for a redraw. Its widgets are hidden at once and deleted once control is back
// in the event loop, so one whose signal is being handled (a clicked chip) may be among them.
void clearLater(QLayout *layout);

// Empties the layout, deleting its widgets at once (none of their signals may be running).
void clearNow(QLayout *layout);

} // namespace LayoutClearing
