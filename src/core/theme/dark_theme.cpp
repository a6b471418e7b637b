/*
 * Fills three sets of colours, the scheme, the component colours and the role colours, and hands
 * them with a page colour to AppTheme::make. Each call starts from new local values, so nothing is
 * shared between calls. Several shades are written out again in more than one set, so changing one
 * literal leaves its twins as they were.
 */
#include "core/theme/dark_theme.h"

AppTheme DarkTheme::theme()
{
    ColorScheme scheme;
    scheme.brightness = ThemeBrightness::dark;
    scheme.primary = QColor(0x60A5FA);
    scheme.onPrimary = Qt::white;
    // The container pairs are the light theme's swapped: here 0x2563EB lies under 0xDBEAFE, there
    // 0xDBEAFE lies under 0x2563EB.
    scheme.primaryContainer = QColor(0x2563EB);
    scheme.onPrimaryContainer = QColor(0xDBEAFE);
    scheme.secondary = QColor(0xA78BFA);
    scheme.onSecondary = Qt::white;
    scheme.secondaryContainer = QColor(0x7C3AED);
    scheme.onSecondaryContainer = QColor(0xF3E8FF);
    scheme.error = QColor(0xF87171);
    scheme.onError = Qt::white;
    scheme.errorContainer = QColor(0xDC2626);
    scheme.onErrorContainer = QColor(0xFEE2E2);
    scheme.surface = QColor(0x1F2937);
    scheme.onSurface = QColor(0xF9FAFB);
    scheme.outline = QColor(0x374151);
    scheme.outlineVariant = QColor(0x374151);
    scheme.background = QColor(0x121212);
    scheme.onBackground = Qt::white;

    ComponentColors c;
    // Same value as scheme.primary but a separate literal; text, line and surface likewise repeat
    // the scheme's onSurface, outline and surface.
    c.accent = QColor(0x60A5FA);
    c.text = QColor(0xF9FAFB);
    c.line = QColor(0x374151);
    c.muted = QColor(0x9CA3AF);
    c.surface = QColor(0x1F2937);
    c.inputFill = QColor(0x374151);
    c.inputErrorBorder = QColor(0xF87171);
    c.inputLabel = QColor(0x9CA3AF);
    c.inputHint = QColor(0x6B7280);
    c.chipBackground = QColor(0x374151);
    c.chipDisabled = QColor(0x1F2937);
    c.chipSelected = QColor(0x2563EB);
    c.chipLabel = QColor(0xF9FAFB);
    c.navigationIndicator = QColor(0x2563EB);
    c.tooltipBackground = QColor(0x374151);

    RoleColors r;
    r.onFilled = Qt::white;
    r.notice = QColor(0x374151);
    r.success = QColor(0x15803D);
    r.failure = QColor(0xB91C1C);
    r.warning = QColor(0xC2410C);
    r.danger = QColor(0xDC2626);
    r.dangerHover = QColor(0xB91C1C);
    r.dangerText = QColor(0xF87171);
    r.cautionText = QColor(0xFBBF24);
    r.brandStart = QColor(0x172554);
    r.brandEnd = QColor(0x1E40AF);
    // The single-number constructor ignores alpha and gives an opaque colour, so translucent ones
    // need four components; 217 of 255 is about 85% white.
    r.onBrandMuted = QColor(255, 255, 255, 217);
    r.badgeStart = QColor(0x2563EB);
    r.badgeEnd = QColor(0x4F46E5);
    r.offlineStart = QColor(0xC2410C);
    r.offlineEnd = QColor(0x9A3412);
    r.filterStart = QColor(0x6D4BB0);
    r.filterEnd = QColor(0x4C2A9A);
    r.filterAction = QColor(0x5E35B1);
    r.filterFooter = QColor(0x1F2937);
    r.filterFooterLine = QColor(0x374151);
    r.topBar = QColor(30, 41, 59, 225);
    r.scrim = QColor(0, 0, 0, 140);
    r.emptyIcon = QColor(0x374151);
    r.emptyTitle = QColor(0xE5E7EB);
    r.statusPending = QColor(0x3B82F6);
    r.statusRejected = QColor(0xEF4444);
    r.statusFrozen = QColor(0x38BDF8);
    r.statusTerminated = QColor(0x475569);
    r.emptyMessage = QColor(0x9CA3AF);

    // The page colour 0x111827 is passed by itself, apart from scheme.background, which holds
    // 0x121212.
    return AppTheme::make(scheme, QColor(0x111827), c, r);
}
