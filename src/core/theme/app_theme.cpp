/*
 * Assembles an AppTheme from its colours and translates it into a QPalette, the counterpart of the
 * style sheet for what Qt draws from palette roles. make() fills the fields once, and palette()
 * and statusColor() then only read them.
 */
#include "core/theme/app_theme.h"

// The primary colour is stored twice, in colorScheme and in primaryColor, and the text styles hold
// copies of components.text. Changing a colour in a finished theme does not update those copies,
// so build a new theme through make() instead.
AppTheme AppTheme::make(const ColorScheme &scheme, const QColor &scaffoldBackground,
    const ComponentColors &components, const RoleColors &roles)
{
    AppTheme theme;
    theme.colorScheme = scheme;
    theme.primaryColor = scheme.primary;
    theme.scaffoldBackground = scaffoldBackground;
    theme.textTheme = AppTypography::textTheme().colored(components.text);
    theme.topBarTitle = AppTypography::headlineMediumStyle().withColor(components.text);
    theme.components = components;
    theme.roles = roles;
    return theme;
}

// The comparison is exact and case-sensitive. Any other text, "Frozen" or an empty one included,
// falls through to the pending colour.
QColor RoleColors::statusColor(QStringView tone) const
{
    if (tone == u"rejected")
        return statusRejected;
    if (tone == u"frozen")
        return statusFrozen;
    if (tone == u"terminated")
        return statusTerminated;
    return statusPending;
}

QPalette AppTheme::palette() const
{
    const ComponentColors &c = components;
    QPalette p;
    // All three groups first get the same colours, so a window that loses focus keeps its look,
    // selection included.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        p.setColor(group, QPalette::Window, scaffoldBackground);
        p.setColor(group, QPalette::WindowText, c.text);
        p.setColor(group, QPalette::Base, c.surface);
        p.setColor(group, QPalette::AlternateBase, scaffoldBackground);
        p.setColor(group, QPalette::Text, c.text);
        p.setColor(group, QPalette::Button, c.surface);
        p.setColor(group, QPalette::ButtonText, c.text);
        p.setColor(group, QPalette::BrightText, colorScheme.onPrimary);
        p.setColor(group, QPalette::Highlight, colorScheme.primary);
        p.setColor(group, QPalette::HighlightedText, colorScheme.onPrimary);
        p.setColor(group, QPalette::ToolTipBase, c.tooltipBackground);
        p.setColor(group, QPalette::ToolTipText, c.text);
        p.setColor(group, QPalette::PlaceholderText, c.inputHint);
        p.setColor(group, QPalette::Link, colorScheme.primary);
        p.setColor(group, QPalette::LinkVisited, colorScheme.secondary);
        // Fusion draws bevels and frames from these; keep them in the line colour's family.
        p.setColor(group, QPalette::Light, isDark() ? c.line.lighter(130) : QColor(Qt::white));
        p.setColor(group, QPalette::Midlight, c.line);
        // Higher factors give darker shades: a line colour of brightness 161 becomes 140 here and
        // 115 with the factor 140 below.
        p.setColor(group, QPalette::Mid, c.line.darker(115));
        p.setColor(group, QPalette::Dark, c.line.darker(140));
        p.setColor(group, QPalette::Shadow, isDark() ? QColor(Qt::black) : c.line.darker(180));
    }
    // Must follow the loop, which has just set these roles to the normal text colour for the
    // disabled group too.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, c.muted);
    return p;
}
