#pragma once

#include <QFrame>
#include <QList>

#include "features/groups/domain/slot_batch_settings.h"
#include "shared/models/models.h"

class AppButton;
class CircularSpinner;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The card at the top of the group dialog's schedule step: the days (one by one or by preset),
// one timing for all of them or one per day, the room, and the button that adds them as a batch.
class SlotBatchBuilder final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlotBatchBuilder)
public:
    explicit SlotBatchBuilder(QWidget *parent = nullptr);

    SlotBatchSettings &settings() { return m_settings; }
    // Rooms are offered unless the teacher works independently.
    void setRooms(const QList<Room> &rooms, bool independent);
    void setAdding(bool adding);
    // Draws the whole card again from the settings.
    void refresh();

signals:
    void addRequested();
    // A room was chosen for all days; the capacity field may follow it.
    void roomChosen(const Room &room);

private:
    QWidget *uniformPanel();
    QWidget *perDayCard(int day);
    void pickTime(QTime initial, std::function<void(QTime)> apply);
    void rebuildPerDay();

    SlotBatchSettings m_settings;
    QList<Room> m_rooms;
    bool m_independent = false;
    QLabel *m_daysBadge;
    QList<QPushButton *> m_presetChips;
    QList<QPushButton *> m_dayChips;
    QPushButton *m_uniformChip;
    QPushButton *m_perDayChip;
    QWidget *m_uniform;
    QPushButton *m_startButton = nullptr;
    QList<QPushButton *> m_quickChips;
    QList<QPushButton *> m_durationChips;
    QLabel *m_endText = nullptr;
    QWidget *m_roomRow = nullptr;
    QComboBox *m_roomField = nullptr;
    QWidget *m_perDay;
    QVBoxLayout *m_perDayColumn;
    AppButton *m_addButton;
    CircularSpinner *m_addingSpinner;
    bool m_adding = false;
};
