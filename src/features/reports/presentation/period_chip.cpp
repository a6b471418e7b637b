/*
 * Draws a period button whose look depends on its selected flag and on the theme. Selecting,
 * deselecting and a change of theme all lead to the one method that rebuilds icon and style sheet
 * from those two. A click does not select the chip by itself: its owner has to call setSelected.
 */
#include "features/reports/presentation/period_chip.h"

#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"

PeriodChip::PeriodChip(const QString &label, const QIcon &icon, QWidget *parent)
    : QPushButton(label, parent)
    , m_shape(icon)
{
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(16, 16));
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &PeriodChip::applyLook);
    applyLook();
}

void PeriodChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    applyLook();
}

// Works from m_shape, the icon as it was given, so a new theme tints the original and not an
// earlier tint. A deselected chip without an icon must be given an empty one, or the check mark
// would stay.
void PeriodChip::applyLook()
{
    const bool dark = ThemeManager::instance().isDark();
    const QColor text = dark ? QColor(0xE5, 0xE7, 0xEB) : QColor(0x1F, 0x29, 0x37);
    const QColor border = dark ? QColor(0x4B, 0x55, 0x63) : QColor(0xD1, 0xD5, 0xDB);
    // The check mark leads a selected chip; otherwise its own icon, when it has one.
    if (m_selected)
        setIcon(AppIcons::icon(AppIcon::check, Qt::white));
    else if (!m_shape.isNull())
        setIcon(QIcon(AppIcons::tinted(m_shape, 16, text, devicePixelRatioF())));
    else
        setIcon(QIcon());
    setStyleSheet(m_selected
            ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600;"
                             " border: 1px solid %1; border-radius: 16px; padding: 6px 14px; }")
                  .arg(selectedColor.name())
            : QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: 400;"
                             " border: 1px solid %2; border-radius: 16px; padding: 6px 14px; }")
                  .arg(text.name(), border.name()));
}
