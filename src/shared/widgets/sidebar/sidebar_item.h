#pragma once

#include <QAbstractButton>

#include "shared/widgets/sidebar/sidebar_menu.h"

class QLabel;

// One entry of the sidebar: its icon tile, and in the full form its title and, while active, a
// marker. The compact form shows the icon alone and names the entry in its tooltip.
class SidebarItem final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarItem)
public:
    SidebarItem(SidebarMenuItem item, const QString &title, bool isCompact, QWidget *parent = nullptr);

    const SidebarMenuItem &item() const { return m_item; }
    // As shown, an "&" included.
    QString title() const { return m_titleText; }
    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    // The badge shows the count (none at 0), and the entry's name for a screen reader says it.
    void setUnreadCount(int count);
    // The lower row (and smaller tile) that lets the whole menu show in a short window.
    void setDense(bool dense);
    bool isDense() const { return m_isDense; }
    QSize sizeHint() const override;

    static constexpr int rowHeight = 36;
    static constexpr int denseRowHeight = 30;

    // The text drawn for an icon name.
    static QString glyphFor(const QString &icon);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void restyle();

    SidebarMenuItem m_item;
    QString m_titleText;
    bool m_isCompact;
    bool m_isActive = false;
    bool m_isHovered = false;
    bool m_isDense = false;
    QLabel *m_iconTile = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_marker = nullptr;
    QLabel *m_badge = nullptr;
};
