#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "features/groups/bloc/group_details_bloc.h"
#include "features/groups/presentation/group_details/group_details_services.h"
#include "shared/models/models.h"

class AppButton;
class GroupDetailsHeader;
class GroupScheduleTab;
class GroupSlotDialog;
class GroupStatisticsTab;
class GroupStudentsTab;
class GroupTransferDialog;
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

    const GroupDetailsState &state() const { return m_bloc.state(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void reload();
    void showNotice(GroupDetailsNotice kind, const QString &message);

    void _showOptions();
    void _editGroup();
    void _confirmDeleteGroup();

    void _showAddSessionDialog();
    void _editSessionDialog(int position);
    void openSlotDialog(const QList<Room> &rooms, std::optional<int> position, const GroupSlotDraft &draft);
    void _deleteSession(int position);

    void _withdrawStudent(const StudentGroupEnrollment &enrollment);
    void _transferStudent(const StudentGroupEnrollment &enrollment);
    void openTransferDialog(const StudentGroupEnrollment &enrollment, const QList<Group> &targets);
    QCoro::Task<> _quickCollectFromStudent(StudentGroupEnrollment enrollment);
    void _showEnrollStudentDialog();
    QCoro::Task<> openSmartAttendance(QString groupName, QString sessionId);
    QCoro::Task<> openManualAttendance();

    void buildUi();
    void placeEnrollButton();

    GroupDetailsServices m_services;
    GroupDetailsBloc m_bloc;
    // The slot editor or the transfer dialog that is open, which the holder's answers reach.
    QPointer<GroupSlotDialog> m_slotDialog;
    QPointer<GroupTransferDialog> m_transferDialog;

    GroupDetailsHeader *m_header = nullptr;
    QTabWidget *m_tabs = nullptr;
    GroupStudentsTab *m_students = nullptr;
    GroupScheduleTab *m_schedule = nullptr;
    GroupStatisticsTab *m_statistics = nullptr;
    AppButton *m_enroll = nullptr;
};
