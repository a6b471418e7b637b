#pragma once

#include <QFrame>
#include <QList>

#include <utility>

#include "core/theme/app_icons.h"
#include "shared/models/group_models.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

// The group page's band on a purple gradient: the back control, the group's name, a chip with its
// students ("12/20", or "12 طالب" without a limit) and one with its teacher, and the edit and
// options buttons.
class GroupDetailsHeader final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupDetailsHeader)
public:
    explicit GroupDetailsHeader(QWidget *parent = nullptr);

    void setGroup(const Group &group);

signals:
    void backRequested();
    void editRequested();
    void optionsRequested();

private:
    QWidget *_buildHeaderChip(AppIcon icon, const QString &text, const QString &name);
    QToolButton *actionButton(const QString &name, const QString &tooltip);
    void applyTheme();

    QToolButton *m_back;
    QToolButton *m_edit;
    QToolButton *m_options;
    QLabel *m_title;
    QHBoxLayout *m_chips;
    QList<std::pair<QLabel *, AppIcon>> m_chipIcons;
};
