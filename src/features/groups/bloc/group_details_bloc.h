#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "features/groups/bloc/group_details_event.h"
#include "features/groups/bloc/group_details_state.h"
#include "features/groups/bloc/group_timetable_access.h"
#include "platform/bloc.h"

class GroupsRepository;

// What the group page needs of the timetable and of attendance, handed in by its screen: their
// logic reads groups, so the groups' logic does not include them.
struct GroupDetailsLinks
{
    // The rooms offered, the room checks of a slot, and the cache dropped after a slot change.
    GroupTimetableAccess timetable;
    // Starts a smart attendance session of the group on the backend; gives its id, none when only a
    // stand-in on this machine could be made.
    std::function<QCoro::Task<std::optional<QString>>(
        QString groupId, QDateTime opensAt, QDateTime onTimeUntil, QDateTime closesAt)>
        createSmartSession;
};

// The group page's state holder: loads the group, its members and their payment status (the newest
// load wins, and a slot saved after a load began wins over the group it read), saves slot changes
// as the whole group, withdraws and transfers members, starts a smart attendance session and
// deletes the group. Slot changes are offered only while the group's slots are the backend's.
class GroupDetailsBloc final : public Bloc<GroupDetailsEvent, GroupDetailsState>
{
    Q_OBJECT
public:
    // `group` is the group as handed to the page. The repository must outlive the holder.
    GroupDetailsBloc(
        Group group, GroupsRepository &groups, GroupDetailsLinks links, QObject *parent = nullptr);

    // The group as it was handed in.
    const Group &handedIn() const { return m_group; }
    // Why slots cannot change yet: the group's slots were not read from the backend.
    static QString slotsNotLoadedNotice();

signals:
    // A message for the user.
    void notice(GroupDetailsNotice kind, const QString &message);
    // The slot editor may open: a new slot without a position, else the slot at `position`.
    void slotEditorReady(const QList<Room> &rooms, std::optional<int> position, const GroupSlotDraft &draft);
    // The editor's values cannot be saved, for this reason; the editor stays open.
    void slotRefused(const QString &reason);
    // The editor's values are being saved: the editor closes.
    void slotAccepted();
    // The member may move to one of these groups.
    void transferTargetsFound(const StudentGroupEnrollment &enrollment, const QList<Group> &targets);
    // The smart attendance session runs on the backend under this id.
    void smartSessionStarted(const QString &groupName, const QString &sessionId);

private:
    QCoro::Task<> load();
    QCoro::Task<> openSlotEditor(std::optional<int> position);
    QCoro::Task<> saveSlot(std::optional<int> position, GroupSlotDraft draft);
    QCoro::Task<> deleteSlot(QString slotId);
    QCoro::Task<> saveSlots(QList<ScheduleSession> sessions, QString successText, QString failurePrefix);
    QCoro::Task<> withdraw(QString studentId);
    // Awaits a change of the members: a success reloads the page and tells `doneText`, a failure
    // tells `failurePrefix` and the error.
    QCoro::Task<> runMemberChange(QCoro::Task<> change, GroupDetailsNotice done, QString doneText,
        GroupDetailsNotice failed, QString failurePrefix);
    QCoro::Task<> findTargets(StudentGroupEnrollment enrollment);
    QCoro::Task<> transfer(QString studentId, QString targetGroupId);
    QCoro::Task<> startSmartAttendance();
    QCoro::Task<> deleteGroup();

    const Group m_group;
    GroupsRepository &m_groups;
    GroupDetailsLinks m_links;
    // Only the newest load is applied; a slot saved after a load began wins over its group.
    quint64 m_loadGeneration = 0;
    quint64 m_slotSaves = 0;
};
