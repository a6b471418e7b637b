#pragma once

#include <QAbstractButton>
#include <QColor>

#include "core/theme/app_icons.h"

class QVariantAnimation;

// One status of a student's row: a circle around an icon. Selected, it is filled with its colour
// and the icon is white; otherwise a faint grey rim around a grey icon. The look changes over
// 200 ms.
class StatusChip final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusChip)
public:
    StatusChip(AppIcon icon, const QColor &color, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QColor m_color;
    bool m_selected = false;
    QVariantAnimation *m_fill; // 0 unselected .. 1 selected
};
