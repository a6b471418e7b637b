#pragma once

class QWidget;

// Roles that the theme's style sheet gives a look to. A screen marks a widget with one (a plain
// QWidget or QFrame becomes a card, a top bar, a chip...) instead of styling it itself, so both
// themes reach it.
namespace StyleRole {

inline constexpr char property[] = "styleRole";

inline constexpr char topBar[] = "topBar";
inline constexpr char topBarTitle[] = "topBarTitle";
inline constexpr char card[] = "card";
inline constexpr char outlinedButton[] = "outlinedButton";
inline constexpr char textButton[] = "textButton";
inline constexpr char fieldLabel[] = "fieldLabel";
inline constexpr char divider[] = "divider";
inline constexpr char verticalDivider[] = "verticalDivider";
inline constexpr char dialogTitle[] = "dialogTitle";
inline constexpr char bottomSheet[] = "bottomSheet";
inline constexpr char chip[] = "chip";
inline constexpr char navigationRail[] = "navigationRail";
inline constexpr char drawer[] = "drawer";

// Marks the widget and restyles it at once; a plain QWidget also gets its styled background.
void set(QWidget *widget, const char *role);

// Input fields: a field with an error gets the error border (1 wide, 2 while focused).
void setHasError(QWidget *field, bool hasError);

} // namespace StyleRole
