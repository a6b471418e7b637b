#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include "core/theme/app_typography.h"

enum class ThemeBrightness {
    light,
    dark,
};

// The colour roles a theme hands to every control.
struct ColorScheme
{
    ThemeBrightness brightness = ThemeBrightness::light;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor outline;
    QColor outlineVariant;
    QColor background;
    QColor onBackground;

    bool operator==(const ColorScheme &) const = default;
};

// Colours of the shared controls that the scheme alone does not fix.
struct ComponentColors
{
    QColor accent; // buttons, focus, selected tabs and rail items
    QColor text; // every text role
    QColor line; // borders, dividers, grid lines
    QColor muted; // icons, unselected tabs
    QColor surface; // top bar, card, dialog, bottom sheet, rail, drawer
    QColor inputFill;
    QColor inputErrorBorder;
    QColor inputLabel;
    QColor inputHint;
    QColor chipBackground;
    QColor chipDisabled;
    QColor chipSelected;
    QColor chipLabel;
    QColor navigationIndicator;
    QColor tooltipBackground;

    bool operator==(const ComponentColors &) const = default;
};

// Colours with a meaning of their own beyond the shared controls: what a message or a button says,
// the brand's coloured surfaces and the texts on them. Every text role here stays readable (4.5:1)
// on the ground it is drawn on.
struct RoleColors
{
    QColor onFilled; // text and icons on every filled colour of this list
    QColor notice; // a plain message bar
    QColor success;
    QColor failure;
    QColor warning;
    QColor danger; // filled destructive buttons
    QColor dangerHover;
    QColor dangerText; // destructive entries and error texts on the surface
    QColor cautionText; // warnings on the surface
    QColor brandStart; // the sidebar's and the sign-in branding's gradient
    QColor brandEnd;
    QColor onBrandMuted; // secondary texts on the brand gradient
    QColor badgeStart; // badges and avatars: the top bar, the active sidebar item, sign-in
    QColor badgeEnd;
    QColor offlineStart; // the offline banner
    QColor offlineEnd;
    QColor filterStart; // the filter panel's header and apply button
    QColor filterEnd;
    QColor filterAction;
    QColor filterFooter;
    QColor filterFooterLine;
    QColor topBar; // the floating top bar, translucent
    QColor scrim; // behind a drawer
    QColor emptyIcon; // an empty list's placeholder
    QColor emptyTitle;
    QColor emptyMessage;
    QColor statusPending; // each centre status screen's own colour: its icon, tint and main button
    QColor statusRejected;
    QColor statusFrozen;
    QColor statusTerminated;

    // The colour of a status tone: "pending", "rejected", "frozen" or "terminated".
    QColor statusColor(QStringView tone) const;

    bool operator==(const RoleColors &) const = default;
};

// Sizes of the shared controls; the same in every theme.
struct ComponentMetrics
{
    static constexpr int buttonMinHeight = 44;
    static constexpr int buttonPaddingX = 16;
    static constexpr int buttonPaddingY = 12;
    static constexpr int buttonRadius = 8;
    static constexpr int cardRadius = 12;
    static constexpr int inputPadding = 12;
    static constexpr int inputRadius = 8;
    static constexpr int dividerThickness = 1;
    static constexpr int iconSize = 24;
    static constexpr int dialogRadius = 16;
    static constexpr int bottomSheetRadius = 16;
    static constexpr int chipPaddingX = 8;
    static constexpr int chipPaddingY = 4;
    static constexpr int tabIndicatorWidth = 2;
};

// A complete look: scheme, page background, coloured type scale and the control colours. It turns
// into the Qt palette and the one style sheet that the theme manager hands to the application.
struct AppTheme
{
    ColorScheme colorScheme;
    QColor primaryColor;
    QColor scaffoldBackground;
    TextTheme textTheme;
    TextStyle topBarTitle;
    ComponentColors components;
    RoleColors roles;

    bool isDark() const { return colorScheme.brightness == ThemeBrightness::dark; }
    QPalette palette() const;
    QString styleSheet() const;

    // Builds a theme from its colours: the type scale in the text colour, the top-bar title from
    // headline medium.
    static AppTheme make(const ColorScheme &scheme, const QColor &scaffoldBackground,
        const ComponentColors &components, const RoleColors &roles);
};
