#pragma once

#include <QSize>

class QDialog;

// Keeps a dialog inside the window it opens over: a dialog taller or wider than that window would
// put its action row past the window's edge, so it is made no larger than the window less a
// margin, and its own scrolling content gives way.
namespace DialogFit {

inline constexpr int windowMargin = 24;

// Resizes `dialog` to `preferred`, bounded by its parent's window (less the margin on each side);
// its maximum size is bounded alike. Without a parent the preferred size stands.
void resizeWithin(QDialog *dialog, QSize preferred);

} // namespace DialogFit
