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
    c.chipLabel = c.text;
    c.navigationIndicator = QColor(0xDBEAFE);
    c.tooltipBackground = QColor(0xF1F5F9);

    return AppTheme::make(scheme, QColor(0xF8FAFC), c);
}
