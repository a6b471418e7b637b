#pragma once

class QHBoxLayout;
class QWidget;

// The roster table's six columns, shared by its heading row and its rows: the student and stage
// columns share what the four fixed ones leave, 3 to 2. In a table narrower than the comfortable
// width the fixed columns give way first, evenly, down to their least widths (their texts wrap or
// end in "…"), so the actions stay in view; only below the minimum width does the table scroll
// sideways.
namespace RosterColumns {

inline constexpr int phoneWidth = 120;
inline constexpr int lastAttendanceWidth = 140;
inline constexpr int statusWidth = 100;
inline constexpr int actionsWidth = 160;
inline constexpr int horizontalPadding = 16;
// Wide enough for the stage column to hold the longest grade name ("الصف السادس الابتدائي") in
// its pill beside full fixed columns.
inline constexpr int comfortableTableWidth = 960;
// The four fixed columns at their narrowest: a formatted phone, two lines of "No attendance", the
// longest status pill and the four action buttons.
inline constexpr int leastPhoneWidth = 116;
inline constexpr int leastLastAttendanceWidth = 96;
inline constexpr int leastStatusWidth = 90;
inline constexpr int leastActionsWidth = 150;
// The fixed columns at their least, and room for the student's initials and a few letters of the
// name and the stage.
inline constexpr int minimumTableWidth = 2 * horizontalPadding + leastPhoneWidth + leastLastAttendanceWidth
    + leastStatusWidth + leastActionsWidth + 190;

struct Widths
{
    int phone = phoneWidth;
    int lastAttendance = lastAttendanceWidth;
    int status = statusWidth;
    int actions = actionsWidth;

    bool operator==(const Widths &) const = default;
};

// The fixed columns' widths in a table `tableWidth` wide.
Widths widthsFor(int tableWidth);

// Puts the six cells into `row` in the columns' order, the fixed ones at `widths`.
void place(QHBoxLayout *row, QWidget *student, QWidget *stage, QWidget *phone, QWidget *lastAttendance,
    QWidget *status, QWidget *actions, const Widths &widths = {});
// Gives the fixed cells of a row that place() filled new widths.
void resize(QHBoxLayout *row, const Widths &widths);

} // namespace RosterColumns
