#pragma once

#include <QIcon>
#include <QPushButton>

// A choice of period: an optional icon before its label; selected, it is blue (#3B82F6) with a
// white bold label and a white check mark. Every tap is reported (clicked), selected or not.
class PeriodChip final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodChip)
public:
    static inline const QColor selectedColor { 0x3B, 0x82, 0xF6 };

    explicit PeriodChip(const QString &label, const QIcon &icon = {}, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

private:
    void applyLook();

    QIcon m_shape;
    bool m_selected = false;
};
