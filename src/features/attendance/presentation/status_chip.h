#pragma once

#include <QAbstractButton>
#include <QColor>

#include "core/theme/app_icons.h"

class QVariantAnimation;

// One status of a student's row: a circle around an icon, named by its status for screen readers.
// Selected, it is filled with its colour and the icon is white, and reads as checked; otherwise a
// faint grey rim around a grey icon. The look changes over 200 ms.
class StatusChip final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusChip)
public:
    StatusChip(AppIcon icon, const QColor &color, const QString &name, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A click asks for the mark; the row decides whether the chip becomes selected.
    void nextCheckState() override { }

private:
    AppIcon m_icon;
    QColor m_color;
    QVariantAnimation *m_fill; // 0 unselected .. 1 selected
};
