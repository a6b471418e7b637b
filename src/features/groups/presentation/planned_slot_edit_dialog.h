#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "features/groups/domain/slot_edit.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

class QComboBox;
class QLabel;
class QPushButton;

// Edits one planned slot of the group dialog: day, start, end and room. "حفظ" asks the owner to
// check the change (saveRequested); the owner closes it with accept() or keeps it open with
// refuse() and the reason.
class PlannedSlotEditDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlannedSlotEditDialog)
public:
    // No room list for an independent teacher or without rooms; a slot without a room opens on
    // "بدون قاعة".
    PlannedSlotEditDialog(
        const ScheduleSession &slot, const QList<Room> &rooms, bool independent, QWidget *parent = nullptr);

    SlotEdit edit() const { return m_edit; }
    void refuse(const QString &reason);
    void setChecking(bool checking);

signals:
    void saveRequested(const SlotEdit &edit);

private:
    void showTimes();

    SlotEdit m_edit;
    QList<Room> m_rooms;
    bool m_independent;
    QComboBox *m_day;
    QPushButton *m_start;
    QPushButton *m_end;
    QComboBox *m_room = nullptr;
    QLabel *m_error;
    QPushButton *m_save;
};
