/*
 * Lists the possible target groups as buttons in a scrolling column and reports a click as
 * targetChosen with that button's group. A click neither closes the dialog nor disables the
 * entries. The owner does both, so it must call setBusy(true) before a transfer starts to keep a
 * second choice from being sent.
 */
#include "features/groups/presentation/group_details/group_transfer_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/style_role.h"

GroupTransferDialog::GroupTransferDialog(
    const QString &studentName, const QList<Group> &targets, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("transferDialog"));
    setWindowTitle(QStringLiteral("نقل الطالب"));
    setMinimumWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("نقل الطالب"));
    StyleRole::set(title, StyleRole::dialogTitle);
    column->addWidget(title);
    auto *line = new QLabel(QStringLiteral("نقل الطالب ") + studentName + QStringLiteral(" إلى مجموعة:"));
    line->setObjectName(QStringLiteral("transferQuestion"));
    line->setWordWrap(true);
    column->addWidget(line);

    auto *list = new QWidget;
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(6);
    for (const Group &target : targets) {
        auto *entry = new QPushButton(
            target.groupName + u'\n' + target.dayName() + u' ' + target.startTime.value_or(QString()));
        entry->setObjectName(QStringLiteral("transferTarget_") + target.id);
        StyleRole::set(entry, StyleRole::outlinedButton);
        entry->setMinimumHeight(52);
        entry->setCursor(Qt::PointingHandCursor);
        // The lambda keeps its own copy of the group, because the caller's list need not live
        // until the click.
        connect(entry, &QPushButton::clicked, this, [this, target] { emit targetChosen(target); });
        entries->addWidget(entry);
        m_entries.append(entry);
    }
    auto *scroll = new QScrollArea;
    // The scroll area takes ownership of the list. Being resizable, it stretches the entries to
    // its width, and past 360 pixels of height they scroll.
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(360);
    column->addWidget(scroll);
}

void GroupTransferDialog::setBusy(bool busy)
{
    // as_const keeps the loop from detaching the shared list.
    for (QPushButton *entry : std::as_const(m_entries))
        entry->setEnabled(!busy);
}
