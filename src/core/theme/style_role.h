#pragma once

class QVariant;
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
inline constexpr char page[] = "page";

// A message bar; its "tone" is "info", "success", "failure" or "warning".
inline constexpr char snackBar[] = "snackBar";
// A popup menu of buttons.
inline constexpr char menu[] = "menu";
inline constexpr char menuItem[] = "menuItem";
inline constexpr char destructiveMenuItem[] = "destructiveMenuItem";
// A filled button for an act that cannot be undone (signing out, deleting).
inline constexpr char destructiveButton[] = "destructiveButton";
inline constexpr char mutedTextButton[] = "mutedTextButton";
// Texts by meaning, on the page or a card.
inline constexpr char mutedText[] = "mutedText";
inline constexpr char errorText[] = "errorText";
inline constexpr char cautionText[] = "cautionText";
inline constexpr char emptyTitle[] = "emptyTitle";
inline constexpr char emptyMessage[] = "emptyMessage";
// Texts and icon tiles on a coloured band (a gradient header, the brand panel).
inline constexpr char onColorText[] = "onColorText";
inline constexpr char onColorSoftText[] = "onColorSoftText";
inline constexpr char onColorTile[] = "onColorTile";
inline constexpr char brandBadge[] = "brandBadge";
inline constexpr char searchBar[] = "searchBar";
inline constexpr char outlinedCard[] = "outlinedCard";
inline constexpr char filterAction[] = "filterAction";
// One of two side-by-side choices; "selected" marks the chosen one.
inline constexpr char segmentTab[] = "segmentTab";
// A centre status screen's reason box and main button; "tone" names the status.
inline constexpr char statusReasonBox[] = "statusReasonBox";
inline constexpr char statusAction[] = "statusAction";

// Marks the widget and restyles it at once; a plain QWidget also gets its styled background.
void set(QWidget *widget, const char *role);

// Sets a property that the style sheet reads (a "tone", a "selected" or "active" state) and
// restyles the widget with everything inside it, since rules may select on an ancestor's state.
void setState(QWidget *widget, const char *name, const QVariant &value);

// Input fields: a field with an error gets the error border (1 wide, 2 while focused).
void setHasError(QWidget *field, bool hasError);

} // namespace StyleRole
