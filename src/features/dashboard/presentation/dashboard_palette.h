#pragma once

#include <QColor>
#include <QString>

class QLabel;

// The colours the dashboard's cards share in either theme, and how a text in a state's colour
// stays readable on them.
namespace DashboardPalette {

QColor card(bool isDark);
QColor cardBorder(bool isDark);
QColor strongText(bool isDark);
QColor mutedText(bool isDark);
// Dividers and the empty part of a bar.
QColor track(bool isDark);

// Gives `label` the state colour `color`, shaded just enough to read on `behind`.
void setStateTextColor(QLabel *label, const QColor &color, const QColor &behind);

// "rgba(r, g, b, a)" for a style sheet.
QString css(const QColor &color, double opacity = 1.0);

} // namespace DashboardPalette
