#pragma once

#include <QString>

// The pieces of a theme's style sheet. Each is written once with {name} where a colour goes;
// AppTheme::styleSheet fills in the theme's colours.
namespace StyleSheetParts {

// The centre status screens' tones, as the "tone" property names them.
inline constexpr const char *statusTones[] = { "pending", "rejected", "frozen", "terminated" };

// The shared controls: buttons, fields, tabs, cards, dialogs.
const char *controls();
// The program's own components: message bars, menus, texts by meaning, the search bar, the empty
// state and the filter panel.
const char *components();
// The frame around the screens and the screens outside it: sidebar, top bar, offline banner,
// drawer, centre status screens and the sign-in branding.
QString frame();
// The global error screen's own sheet: complete, with fixed colours, set on the screen itself.
const char *errorScreen();

} // namespace StyleSheetParts
