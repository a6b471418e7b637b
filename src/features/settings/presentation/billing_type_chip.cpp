/*
 * Draws a push button whose look can stand anywhere between plain and selected. The constructor
 * fixes the size hint from the selected look; after that the state (setSelected) and the look
 * (showHighlight) change separately, so that an animation can blend the look over many calls.
 */
#include "features/settings/presentation/billing_type_chip.h"

#include <algorithm>

#include "core/theme/app_icons.h"
#include "core/theme/color_mix.h"

namespace {

const QColor accent(0xFF3B82F6);
const QColor grey(0xFF94A3B8);

} // namespace

BillingTypeChip::BillingTypeChip(
    const QString &text, const QString &wireName, bool selected, bool dark, QWidget *parent)
    : QPushButton(text, parent)
    , m_isSelected(selected)
    , m_isDark(dark)
{
    setObjectName(QStringLiteral("billingTypeChip"));
    setProperty("billingType", wireName);
    setProperty("selected", selected);
    // The selected look must be styled and polished before it is measured, or the hint would lack
    // its bold font and padding.
    showHighlight(1);
    ensurePolished();
    m_hint = QPushButton::sizeHint();
    showHighlight(selected ? 1 : 0);
}

void BillingTypeChip::setSelected(bool selected)
{
    m_isSelected = selected;
    setProperty("selected", selected);
}

void BillingTypeChip::showHighlight(qreal amount)
{
    amount = std::clamp(amount, 0.0, 1.0);
    if (amount == m_shown)
        return;
    const bool leaningBefore = m_shown >= 0.5;
    const bool first = m_shown < 0;
    m_shown = amount;
    const QColor plainText(m_isDark ? 0xFFE5E7EB : 0xFF1E293B);
    const bool leaningSelected = amount >= 0.5;
    // Icon and weight cannot blend, so they switch at 0.5: a step from 0.4 to 0.6 swaps both, one
    // from 0.6 to 0.8 only shifts the text colour. The first call sets the icon in any case.
    if (first || leaningSelected != leaningBefore)
        setIcon(AppIcons::icon(
            leaningSelected ? AppIcon::checkCircle : AppIcon::money, leaningSelected ? accent : grey));
    // The border is kept, unseen, so that the chip has the same size whatever it shows.
    setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 2px solid transparent;"
                                 " border-radius: 12px; color: %1; font-weight: %2; padding: 10px 14px; }")
                      .arg(ColorMix::between(plainText, accent, amount).name(),
                          leaningSelected ? QStringLiteral("700") : QStringLiteral("500")));
}
