#pragma once

#include <QColor>
#include <QFrame>
#include <QMenu>
#include <QPointer>

#include "core/theme/app_icons.h"
#include "shared/models/group_models.h"

class QToolButton;

// One group of the groups screen: its state (colour, label, icon), name and subject, the menu of
// attendance, edit and delete, the info chips (grade, students, teacher, schedule, fee) and, for
// a group with a capacity, how full it is. The card only reports what the user chose.
class GroupCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupCard)
public:
    explicit GroupCard(Group group, QWidget *parent = nullptr);

    const Group &group() const { return m_group; }
    // The menu while it is open, else nullptr.
    QMenu *menu() const { return m_menu; }
    // Green below capacity, red at or above it; invalid without a capacity.
    QColor occupancyColor() const { return m_occupancyColor; }

    // The colour, label and icon of a status.
    static QColor stateColor(GroupStatus status);
    static QString stateLabel(GroupStatus status);
    static AppIcon stateIcon(GroupStatus status);

signals:
    void opened(const Group &group);
    void attendanceRequested(const Group &group);
    void editRequested(const Group &group);
    void deleteRequested(const Group &group);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *buildTopRow();
    QWidget *buildInfoChips();
    QWidget *_buildInfoChip(
        const QString &name, const QColor &color, AppIcon icon, bool dark, const QString &text);
    QWidget *buildOccupancy();
    void openMenu();

    Group m_group;
    QToolButton *m_menuButton = nullptr;
    QPointer<QMenu> m_menu;
    QColor m_occupancyColor;
};
