#pragma once

#include <QAbstractButton>
#include <QColor>

#include "core/theme/app_icons.h"

class QVariantAnimation;

// One entry of the settings sidebar: an icon tile and the section's title; the selected entry is
// tinted in the section's accent with a bar on its far edge and a chevron, a hovered one lightly
// tinted. Announced as a button with its title and whether it is selected.
class SettingsSidebarItem final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSidebarItem)
public:
    SettingsSidebarItem(
        const QString &title, AppIcon icon, const QColor &accent, bool dark, QWidget *parent = nullptr);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // A click asks for the section; the screen marks the entry selected.
    void nextCheckState() override { }

private:
    AppIcon m_icon;
    QColor m_accent;
    bool m_dark;
    bool m_hovered = false;
    // 0 plain .. 1 selected, over 180 ms.
    QVariantAnimation *m_fade;
};
