/*
 * Gives the light counterpart of the dark theme: the same three sets of colours, filled from
 * scratch at each call and passed to AppTheme::make with a page colour. Both themes assign the
 * same fields, so a field added to one needs a value in the other too. ThemeManager starts with
 * this theme and uses it for any mode other than dark.
 */
#include "core/theme/light_theme.h"

AppTheme LightTheme::theme()
{
    ColorScheme scheme;
    scheme.brightness = ThemeBrightness::light;
    scheme.primary = QColor(0x3B82F6);
    scheme.onPrimary = Qt::white;
    scheme.primaryContainer = QColor(0xDBEAFE);
    scheme.onPrimaryContainer = QColor(0x2563EB);
    scheme.secondary = QColor(0x8B5CF6);
    scheme.onSecondary = Qt::white;
    scheme.secondaryContainer = QColor(0xF3E8FF);
    scheme.onSecondaryContainer = QColor(0x7C3AED);
    scheme.error = QColor(0xEF4444);
    scheme.onError = Qt::white;
    scheme.errorContainer = QColor(0xFEE2E2);
    scheme.onErrorContainer = QColor(0xDC2626);
    scheme.surface = Qt::white;
    scheme.onSurface = QColor(0x1E293B);
    scheme.outline = QColor(0xE2E8F0);
    scheme.outlineVariant = QColor(0xE5E7EB);
    scheme.background = Qt::white;
    scheme.onBackground = Qt::black;

    ComponentColors c;
    c.accent = QColor(0x3B82F6);
    c.text = QColor(0x1E293B);
    c.line = QColor(0xE2E8F0);
    c.muted = QColor(0x64748B);
    c.surface = Qt::white;
    c.inputFill = QColor(0xF1F5F9);
    c.inputErrorBorder = QColor(0xEF4444);
    c.inputLabel = QColor(0x64748B);
    c.inputHint = QColor(0x94A3B8);
    c.chipBackground = QColor(0xF1F5F9);
    c.chipDisabled = QColor(0xF3F4F6);
    c.chipSelected = QColor(0xDBEAFE);
    // Copied from c.text, so that must be assigned first; a later change to c.text would not reach
    // it.
    c.chipLabel = c.text;
    c.navigationIndicator = QColor(0xDBEAFE);
    c.tooltipBackground = QColor(0xF1F5F9);

    RoleColors r;
    r.onFilled = Qt::white;
    r.notice = QColor(0x323232);
    r.success = QColor(0x15803D);
    r.failure = QColor(0xDC2626);
    r.warning = QColor(0xC2410C);
    r.danger = QColor(0xDC2626);
    r.dangerHover = QColor(0xB91C1C);
    r.dangerText = QColor(0xDC2626);
    r.cautionText = QColor(0xB45309);
    r.brandStart = QColor(0x1E3A8A);
    r.brandEnd = QColor(0x1D4ED8);
    r.onBrandMuted = QColor(255, 255, 255, 217);
    r.badgeStart = QColor(0x2563EB);
    r.badgeEnd = QColor(0x4F46E5);
    r.offlineStart = QColor(0xC2410C);
    r.offlineEnd = QColor(0x9A3412);
    r.filterStart = QColor(0x7E57C2);
    r.filterEnd = QColor(0x5E35B1);
    r.filterAction = QColor(0x673AB7);
    r.filterFooter = QColor(0xFAFAFA);
    r.filterFooterLine = QColor(0xEEEEEE);
    // Alpha 230 of 255 lets about a tenth of what lies behind show through.
    r.topBar = QColor(255, 255, 255, 230);
    r.scrim = QColor(0, 0, 0, 100);
    r.emptyIcon = QColor(0xE0E0E0);
    r.emptyTitle = QColor(0x424242);
    // The four status colours are the same values as in the dark theme.
    r.statusPending = QColor(0x3B82F6);
    r.statusRejected = QColor(0xEF4444);
    r.statusFrozen = QColor(0x38BDF8);
    r.statusTerminated = QColor(0x475569);
    r.emptyMessage = QColor(0x616161);

    // The surface and scheme.background are pure white; the page colour 0xF8FAFC is slightly
    // darker, so white surfaces stand out from it.
    return AppTheme::make(scheme, QColor(0xF8FAFC), c, r);
}
