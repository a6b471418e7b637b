#pragma once

#include <QDialog>
#include <QList>

#include "features/groups/domain/group_slot_draft.h"
#include "shared/models/models.h"

class QComboBox;
class QLabel;
class QPushButton;

// Adds a weekly slot to a group, or edits one: day, start, room and length. The save button asks
// the owner to check and save the slot (saveRequested); the owner closes the dialog with accept()
// or keeps it open with refuse() and the reason, so nothing typed is lost.
class GroupSlotDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupSlotDialog)
public:
    enum class Mode {
        add,
        edit,
    };
    static constexpr int durations[] = { 30, 45, 60, 90, 120 };

    GroupSlotDialog(Mode mode, GroupSlotDraft draft, const QList<Room> &rooms, QWidget *parent = nullptr);

    const GroupSlotDraft &draft() const { return m_draft; }
    void refuse(const QString &reason);
    void setChecking(bool checking);

signals:
    void saveRequested(const GroupSlotDraft &draft);

private:
    QLabel *fieldLabel(const QString &text);
    void showStart();

    GroupSlotDraft m_draft;
    QComboBox *m_day;
    QPushButton *m_start;
    QComboBox *m_room;
    QComboBox *m_duration;
    QLabel *m_error;
    QPushButton *m_save;
};
