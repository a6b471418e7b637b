#pragma once

#include <QColor>
#include <QPushButton>
#include <QVariantAnimation>

// One billing type to choose in the billing section: its label over its subtitle. The selected
// chip is highlighted in the accent colour (a light tint, a border, a bold accent title and a
// check); a change of selection fades over `highlightMs`.
class BillingTypeChip final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingTypeChip)
public:
    static constexpr int highlightMs = 200;

    BillingTypeChip(
        const QString &text, const QString &wireName, bool selected, bool dark, QWidget *parent = nullptr);

    // At once for what the chip says it is ("selected"); over the transition for what it shows.
    void setSelected(bool selected);
    bool isSelected() const { return m_isSelected; }
    const QVariantAnimation &highlight() const { return m_highlight; }

private:
    // 0 shows the chip plain, 1 highlighted.
    void showHighlight(qreal amount);

    bool m_isSelected;
    bool m_isDark;
    qreal m_shown = -1;
    QVariantAnimation m_highlight;
};
