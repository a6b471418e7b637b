#pragma once

class QHBoxLayout;
class QWidget;

// The roster table's six columns, shared by its heading row and its rows: the student and stage
// columns share what the four fixed ones leave, 3 to 2.
namespace RosterColumns {

inline constexpr int phoneWidth = 120;
inline constexpr int lastAttendanceWidth = 140;
inline constexpr int statusWidth = 100;
inline constexpr int actionsWidth = 160;
// The table scrolls sideways below this width: 900 at the least, and enough for the stage
// column to hold the longest grade name ("الصف السادس الابتدائي") in its pill.
inline constexpr int minimumTableWidth = 960;
inline constexpr int horizontalPadding = 16;

// Puts the six cells into `row` in the columns' order and widths.
void place(QHBoxLayout *row, QWidget *student, QWidget *stage, QWidget *phone, QWidget *lastAttendance,
           QWidget *status, QWidget *actions);

} // namespace RosterColumns
