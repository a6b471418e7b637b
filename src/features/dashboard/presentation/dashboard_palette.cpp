/*
 * Picks fixed colours by the theme flag and prepares colours for labels and style sheets. It keeps
 * no state, so colours already handed out do not follow a theme change.
 */
#include "features/dashboard/presentation/dashboard_palette.h"

#include <QLabel>
#include <QPalette>

#include "core/theme/contrast.h"

QColor DashboardPalette::card(bool isDark)
{
    return isDark ? QColor(0x1F2937) : QColor(Qt::white);
}

QColor DashboardPalette::cardBorder(bool isDark)
{
    return isDark ? QColor(0x374151) : QColor(0xE5E7EB);
}

QColor DashboardPalette::strongText(bool isDark)
{
    return isDark ? QColor(Qt::white) : QColor(0x111827);
}

QColor DashboardPalette::mutedText(bool isDark)
{
    return isDark ? QColor(0x9CA3AF) : QColor(0x6B7280);
}

QColor DashboardPalette::track(bool isDark)
{
    return isDark ? QColor(0x374151) : QColor(0xE5E7EB);
}

void DashboardPalette::setStateTextColor(QLabel *label, const QColor &color, const QColor &behind)
{
    QPalette palette = label->palette();
    // Set through the palette, so a text colour from a style sheet on the label would win over it.
    palette.setColor(QPalette::WindowText, Contrast::readableShade(color, behind, Contrast::largeText));
    label->setPalette(palette);
}

QString DashboardPalette::css(const QColor &color, double opacity)
{
    // `opacity` multiplies the colour's own alpha: an opaque colour at 0.15 gives qRound(38.25),
    // an alpha of 38.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(color.alphaF() * opacity * 255));
}
