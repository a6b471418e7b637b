#include "core/theme/dark_theme.h"

AppTheme DarkTheme::theme()
{
    ColorScheme scheme;
    scheme.brightness = ThemeBrightness::dark;
    scheme.primary = QColor(0x60A5FA);
    scheme.onPrimary = Qt::white;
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

    return AppTheme::make(scheme, QColor(0x111827), c);
}
