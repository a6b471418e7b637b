#pragma once

#include <QColor>

// The colours the printed documents share. A document prints the same in either theme, so these
// are not the screens' theme colours.
namespace PdfPalette {

inline const QColor brandBlue { 0x15, 0x65, 0xC0 };
// Print times, page numbers and the footer's product line.
inline const QColor mutedGrey { 0x75, 0x75, 0x75 };
inline const QColor darkGrey { 0x61, 0x61, 0x61 };
// The labels of label-and-value lines.
inline const QColor labelGrey { 0x42, 0x42, 0x42 };
// Dividers and light table lines.
inline const QColor lineGrey { 0xE0, 0xE0, 0xE0 };
// The background of a table's heading row.
inline const QColor headingRowBlue { 0xE3, 0xF2, 0xFD };

} // namespace PdfPalette
