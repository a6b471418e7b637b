#pragma once

#include <QPushButton>

// One billing type to choose in the billing section: its label over its subtitle. Its surface and
// the highlight that marks the selected type are painted by the row of chips it stands in (the
// highlight moves from chip to chip); the chip draws its icon and texts, which turn from the plain
// look to the accent as the highlight arrives.
class BillingTypeChip final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingTypeChip)
public:
    BillingTypeChip(
        const QString &text, const QString &wireName, bool selected, bool dark, QWidget *parent = nullptr);

    // What the chip says it is ("selected"), at once.
    void setSelected(bool selected);
    bool isSelected() const { return m_isSelected; }
    // How much of the highlight's look its texts and icon show: 0 plain, 1 selected.
    void showHighlight(qreal amount);
    qreal shownHighlight() const { return m_shown; }
    // The size of its bold, selected look in either look: the row does not move as the highlight
    // passes.
    QSize sizeHint() const override { return m_hint; }

private:
    bool m_isSelected;
    bool m_isDark;
    qreal m_shown = -1;
    QSize m_hint;
};
