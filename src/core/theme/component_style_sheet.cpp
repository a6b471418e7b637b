/*
 * Holds the rules for the application's own components, such as message bars, menus, the search
 * bar and the filter panel, as a template with colour names in braces. AppTheme::styleSheet
 * appends it after the shared controls' rules and fills in the colours. Widgets opt in through
 * dynamic properties such as styleRole, tone and selected, so a misspelt value simply matches no
 * rule here.
 */
#include "core/theme/style_sheet_parts.h"

// Every text here is given its colour together with its ground, so no rule of the shared controls
// (a filled button's white label, say) can leave it unreadable.
const char *StyleSheetParts::components()
{
    // Order counts among rules of equal rank. The dangerText rule must follow the one shared by
    // both menu items, and the selected segment's rule must follow segmentTab:hover, or a selected
    // tab would turn muted under the pointer. A message bar with no tone, or one not listed, keeps
    // the notice colour. The search bar's frame draws the outline, so its field gives up its own
    // border and padding, focused or not. Qt does not reapply rules by itself when a property such
    // as selected changes; the widget must be polished again.
    return R"(
QFrame[styleRole="snackBar"] {
    background-color: {notice};
    border: none;
    border-radius: 6px;
}
QFrame[styleRole="snackBar"][tone="success"] {
    background-color: {success};
}
QFrame[styleRole="snackBar"][tone="failure"] {
    background-color: {failure};
}
QFrame[styleRole="snackBar"][tone="warning"] {
    background-color: {warning};
}
QFrame[styleRole="snackBar"] QLabel {
    color: {onFilled};
    background: transparent;
}
QFrame[styleRole="menu"] {
    background-color: {surface};
    border: 1px solid {line};
    border-radius: 12px;
}
QPushButton[styleRole="menuItem"], QPushButton[styleRole="destructiveMenuItem"] {
    background-color: transparent;
    color: {text};
    border: none;
    border-radius: 8px;
    padding: 8px 14px;
    text-align: left;
    font-weight: 400;
}
QPushButton[styleRole="destructiveMenuItem"] {
    color: {dangerText};
}
QPushButton[styleRole="menuItem"]:hover, QPushButton[styleRole="destructiveMenuItem"]:hover {
    background-color: {accentOverlayPressed};
}
QPushButton[styleRole="destructiveButton"] {
    background-color: {danger};
    color: {onFilled};
}
QPushButton[styleRole="destructiveButton"]:hover, QPushButton[styleRole="destructiveButton"]:pressed {
    background-color: {dangerHover};
}
QPushButton[styleRole="mutedTextButton"] {
    background-color: transparent;
    color: {muted};
    border: none;
}
QPushButton[styleRole="mutedTextButton"]:hover {
    background-color: {accentOverlayHover};
}
QLabel[styleRole="mutedText"] {
    color: {muted};
}
QLabel[styleRole="errorText"] {
    color: {inputError};
}
QLabel[styleRole="cautionText"] {
    color: {cautionText};
    font-weight: bold;
}
QLabel[styleRole="onColorText"] {
    color: {onFilled};
    background: transparent;
}
QLabel[styleRole="onColorSoftText"] {
    color: {onFilledSoft};
    background: transparent;
}
QLabel[styleRole="onColorTile"] {
    background-color: {onFilledTile};
}
QFrame[styleRole="searchBar"] {
    background-color: {surface};
    border: 1px solid {line};
    border-radius: 24px;
}
QFrame[styleRole="searchBar"] QLineEdit, QFrame[styleRole="searchBar"] QLineEdit:focus {
    background: transparent;
    border: none;
    padding: 0px;
    color: {text};
}
QLabel[styleRole="emptyTitle"] {
    color: {emptyTitle};
}
QLabel[styleRole="emptyMessage"] {
    color: {emptyMessage};
}
QFrame[styleRole="outlinedCard"] {
    border: 1px solid {line};
    border-radius: 12px;
}
QPushButton[styleRole="filterAction"] {
    background-color: {filterAction};
    color: {onFilled};
}
QPushButton[styleRole="filterAction"]:hover, QPushButton[styleRole="filterAction"]:pressed {
    background-color: {filterStart};
}
QPushButton[styleRole="segmentTab"], QPushButton[styleRole="segmentTab"]:hover {
    background: transparent;
    border: none;
    padding: 8px;
    color: {muted};
}
QPushButton[styleRole="segmentTab"][selected="true"] {
    color: {text};
}
QWidget[styleRole="page"] {
    background-color: {page};
}
)";
}
