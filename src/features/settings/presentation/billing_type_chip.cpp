#include "features/settings/presentation/billing_type_chip.h"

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
    m_highlight.setDuration(highlightMs);
    m_highlight.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_highlight, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { showHighlight(value.toReal()); });
    showHighlight(selected ? 1 : 0);
}

void BillingTypeChip::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    setProperty("selected", selected);
    // From what shows now, also when the last change has not ended.
    m_highlight.stop();
    m_highlight.setStartValue(m_shown);
    m_highlight.setEndValue(selected ? 1.0 : 0.0);
    m_highlight.start();
}

void BillingTypeChip::showHighlight(qreal amount)
{
    if (amount == m_shown)
        return;
    m_shown = amount;
    const QColor plainBackground(m_isDark ? 0xFF374151 : 0xFFF1F5F9);
    const QColor plainText(m_isDark ? 0xFFE5E7EB : 0xFF1E293B);
    QColor tint = accent;
    tint.setAlphaF(0.15f);
    QColor noBorder = accent;
    noBorder.setAlpha(0);
    const bool leaningSelected = amount >= 0.5;
    setIcon(AppIcons::icon(
        leaningSelected ? AppIcon::checkCircle : AppIcon::money, leaningSelected ? accent : grey));
    if (amount >= 1) {
        setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 12px;"
                           " color: %2; font-weight: 700; padding: 10px 14px; }")
                .arg(tint.name(QColor::HexArgb), accent.name()));
        return;
    }
    if (amount <= 0) {
        setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 2px solid transparent; border-radius: 12px;"
                           " color: %2; font-weight: 500; padding: 10px 14px; }")
                .arg(plainBackground.name(), plainText.name()));
        return;
    }
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 12px;"
                                 " color: %3; font-weight: %4; padding: 10px 14px; }")
                      .arg(ColorMix::between(plainBackground, tint, amount).name(QColor::HexArgb),
                          ColorMix::between(noBorder, accent, amount).name(QColor::HexArgb),
                          ColorMix::between(plainText, accent, amount).name(),
                          leaningSelected ? QStringLiteral("700") : QStringLiteral("500")));
}
