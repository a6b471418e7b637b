/*
 * Builds the sheet for the frame around the screens from two templates. The first is fixed text;
 * the second is a small block repeated once per status tone with the tone's name put in. Colours
 * stay as {name} marks in the result, so it is not a usable sheet until AppTheme::styleSheet has
 * filled them in. States such as dense, hovered, active and tone are widget properties that the
 * selectors compare as text.
 */
#include "core/theme/style_sheet_parts.h"

namespace {

// Qt evaluates property selectors when a widget is polished, so a change of dense, hovered or
// active shows only after a repolish, which StyleRole::setState does. Dense is read from
// sidebarEntries but restyles the labels and the button inside it, so the descendants need
// repolishing as well. Its rules win by having the more specific selector: a section header's
// padding goes from 6px 12px 2px 12px to 2px 12px 0px 12px. An item both hovered and active keeps
// the active tile's gradient, as the hover rule sets only the text colour.
const char *const kFrame = R"(
QFrame#appSidebar {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {brandStart}, stop:1 {brandEnd});
}
#appSidebar QLabel#brandName {
    color: {onFilled};
    font-weight: bold;
    font-size: 13pt;
}
#appSidebar QLabel#brandSubtitle {
    color: {onBrandMuted};
    font-size: 8pt;
}
#appSidebar QLabel#sectionHeader {
    color: {onBrandMuted};
    font-size: 8pt;
    font-weight: bold;
    padding: 6px 12px 2px 12px;
}
#appSidebar QWidget#sidebarEntries[dense="true"] QLabel#sectionHeader {
    padding: 2px 12px 0px 12px;
}
#appSidebar QFrame#sectionBar {
    background-color: {onFilledHover};
    border: none;
}
#appSidebar QFrame#headerDivider {
    background-color: {onFilledTile};
    border: none;
}
#appSidebar QToolButton#sidebarToggle {
    background-color: {onFilledTile};
    color: {onFilled};
    border: none;
    border-radius: 8px;
}
#appSidebar QToolButton#sidebarLogo {
    border: none;
    background: transparent;
}
#appSidebar QPushButton#sidebarHelp {
    background-color: {onFilledTile};
    color: {onFilled};
    border: none;
    border-radius: 12px;
    padding: 10px;
    text-align: left;
}
#appSidebar QWidget#sidebarEntries[dense="true"] QPushButton#sidebarHelp {
    padding: 6px 10px;
}
#appSidebar QScrollArea, #appSidebar QScrollArea > QWidget > QWidget {
    background: transparent;
    border: none;
}
#appSidebar QScrollBar:vertical {
    width: 4px;
    background: transparent;
    margin: 0;
}
#appSidebar QScrollBar::handle:vertical {
    background-color: {onFilledHover};
    border-radius: 2px;
    min-height: 24px;
}
#appSidebar QScrollBar::add-line:vertical, #appSidebar QScrollBar::sub-line:vertical {
    height: 0;
}
#appSidebar QScrollBar::add-page:vertical, #appSidebar QScrollBar::sub-page:vertical {
    background: transparent;
}
SidebarItem QLabel#iconTile {
    border-radius: 8px;
    font-size: 12pt;
    color: {onBrandMuted};
    background: transparent;
}
SidebarItem[hovered="true"] QLabel#iconTile {
    color: {onFilled};
}
SidebarItem[active="true"] QLabel#iconTile {
    color: {onFilled};
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {badgeStart}, stop:1 {badgeEnd});
}
SidebarItem QLabel#title {
    color: {onFilled};
}
SidebarItem[active="true"] QLabel#title {
    color: {badgeStart};
    font-weight: bold;
}
SidebarItem QLabel#activeMarker {
    color: {badgeStart};
}
SidebarItem QLabel#unreadBadge, #shellTopBar QLabel#shellUnreadBadge {
    background-color: {failure};
    color: {onFilled};
    border: 1px solid {onFilled};
    border-radius: 7px;
    font-size: 7pt;
    font-weight: bold;
}
QFrame#shellTopBar {
    background-color: {topBar};
    border-radius: 16px;
}
#shellTopBar QLabel#shellCenterName, #shellTopBar QLabel#shellUserName {
    color: {text};
    font-weight: bold;
}
#shellTopBar QLabel#shellGreeting, #shellTopBar QLabel#shellUserRole {
    color: {muted};
    font-size: 9pt;
}
#shellTopBar QLabel#shellAvatar, #shellTopBar QLabel#shellBadge {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {badgeStart}, stop:1 {badgeEnd});
    color: {onFilled};
    font-weight: bold;
}
#shellTopBar QLabel#shellBadge {
    border-radius: 10px;
}
#shellTopBar QToolButton {
    background-color: {accentTile};
    border: none;
    border-radius: 12px;
}
#shellTopBar QToolButton:hover {
    background-color: {accentOverlayHover};
}
#shellTopBar QPushButton#shellUserButton {
    background: transparent;
    border: none;
    text-align: left;
    padding: 2px;
}
#shellTopBar QFrame#shellDivider {
    background-color: {line};
}
QWidget#offlineBannerBar {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 {offlineStart}, stop:1 {offlineEnd});
}
#offlineBannerBar QLabel {
    color: {onFilled};
    font-weight: bold;
}
#offlineBannerBar QPushButton {
    color: {onFilled};
    background-color: {offlineEnd};
    border: none;
    border-radius: 8px;
    padding: 4px 10px;
}
#offlineBannerBar QPushButton:hover {
    background-color: {offlineStart};
    border: 1px solid {onFilledHover};
}
QWidget#shellDrawer {
    background-color: {scrim};
}
QWidget#shellDrawer > QPushButton#shellDrawerScrim {
    background: transparent;
    border: none;
}
QLabel[styleRole="brandBadge"] {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {badgeStart}, stop:1 {brandEnd});
}
QWidget[styleRole="statusReasonBox"] {
    border-radius: 8px;
}
)";

// The main button and the reason box of each centre status screen take that status's colour.
const char *const kStatusTone = R"(
QWidget[styleRole="statusReasonBox"][tone="%1"] {
    background-color: {%1Tint};
    border: 1px solid {%1Edge};
}
QPushButton[styleRole="statusAction"][tone="%1"] {
    background-color: {%1Fill};
    color: {onFilled};
}
QPushButton[styleRole="statusAction"][tone="%1"]:hover {
    background-color: {%1FillHover};
}
)";

} // namespace

// Returns a QString where the other parts return plain constants, because the tone blocks are
// assembled at each call.
QString StyleSheetParts::frame()
{
    QString sheet = QString::fromUtf8(kFrame);
    // arg replaces every %1 in the block and leaves the braces alone: "pending" yields
    // [tone="pending"], {pendingTint}, {pendingEdge}, {pendingFill} and {pendingFillHover}. A name
    // added to statusTones therefore needs four colours under such names, and the widget's tone
    // property must spell it the same way. The reason box's corner radius comes from kFrame, and
    // these rules add its background and border.
    for (const char *tone : statusTones)
        sheet += QString::fromUtf8(kStatusTone).arg(QLatin1String(tone));
    return sheet;
}
