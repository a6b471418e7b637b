#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "features/groups/presentation/group_details/group_details_services.h"
#include "features/groups/presentation/group_details/group_details_state.h"
#include "features/groups/presentation/group_details/group_slot_draft.h"
#include "shared/models/models.h"

class AppButton;
class GroupDetailsHeader;
class GroupScheduleTab;
class GroupSlotDialog;
class GroupStatisticsTab;
class GroupStudentsTab;
class QTabWidget;

// One study group on a page of its own, opened over the groups list without a route: its
// students (enrol, withdraw, transfer, collect a fee), its weekly slots and attendance, and its
// figures. The page reloads the group from the backend; slot changes save the whole group and are
// offered only while the page holds the backend's slots, since the save replaces all of them.
class GroupDetailsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupDetailsScreen)
public:
    // The services come from the service locator (GroupDetailsServices).
    explicit GroupDetailsScreen(const Group &group, QWidget *parent = nullptr);
    ~GroupDetailsScreen() override;

    // The group as it was handed in.
    const Group group;

    const _GroupDetailsScreenState &state() const { return m_state; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _loadGroupData();
    void render();
    void reload();

    void _showOptions();
    void _editGroup();
    void _confirmDeleteGroup();
    QCoro::Task<> deleteGroup();

    QCoro::Task<> _showAddSessionDialog();
    QCoro::Task<> _editSessionDialog(ScheduleSession slot, int position);
    QCoro::Task<QList<Room>> roomsForDialog();
    void openSlotDialog(GroupSlotDialog *dialog, std::optional<int> position);
    // Refuses a slot past midnight or in a room that is taken, then saves it.
    QCoro::Task<> checkAndSave(
        QPointer<GroupSlotDialog> dialog, std::optional<int> position, GroupSlotDraft draft);
    QCoro::Task<> _addNewSession(ScheduleSession slot);
    QCoro::Task<> _updateSession(int position, ScheduleSession slot);
    void _deleteSession(int position);
    QCoro::Task<> saveSlots(QList<ScheduleSession> sessions, QString successText, QString failurePrefix);
    bool canChangeSlots() const { return m_state.slotsFromBackend && !m_state.isSavingSlot; }

    QCoro::Task<> _withdrawStudent(StudentGroupEnrollment enrollment);
    QCoro::Task<> _transferStudent(StudentGroupEnrollment enrollment);
    QCoro::Task<> _quickCollectFromStudent(StudentGroupEnrollment enrollment);
    void _showEnrollStudentDialog();
    QCoro::Task<> _startSmartAttendance();
    QCoro::Task<> openManualAttendance();

    void buildUi();
    void placeEnrollButton();

    GroupDetailsServices m_services;
    _GroupDetailsScreenState m_state;
    // Only the newest load is applied; a slot saved after a load began wins over its group.
    quint64 m_loadGeneration = 0;
    quint64 m_slotSaves = 0;
    bool m_isReading = false;
    bool m_isStartingSmart = false;

    GroupDetailsHeader *m_header = nullptr;
    QTabWidget *m_tabs = nullptr;
    GroupStudentsTab *m_students = nullptr;
    GroupScheduleTab *m_schedule = nullptr;
    GroupStatisticsTab *m_statistics = nullptr;
    AppButton *m_enroll = nullptr;
};
