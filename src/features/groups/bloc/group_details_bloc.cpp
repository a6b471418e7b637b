/*
 * Runs the actions of one group's details page: loading it, editing its slots, withdrawing or
 * transferring students, starting an attendance session and deleting the group. The handlers are
 * coroutines that report lasting changes through emitChanged() and one-off results through
 * signals. The bloc may be destroyed while one is suspended, so they hold a QPointer to it and
 * test that before touching members after a wait. Two counters, m_loadGeneration and m_slotSaves,
 * decide what a finishing load may still write.
 */
#include "features/groups/bloc/group_details_bloc.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/utils/slot_times.h"
#include "features/groups/data/groups_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"

namespace {

// Both count from the moment the session starts: one begun at 10:00 is created with 10:15 and
// 11:30 as its two later times.
constexpr qint64 onTimeSeconds = 15 * 60;
constexpr qint64 sessionSeconds = 90 * 60;

} // namespace

// The base is initialised first, so the state copies the group before it is moved into m_group.
// Afterwards m_group keeps the group as it was opened and supplies the id and subject, while the
// state's copy is the one that loads and saves replace.
GroupDetailsBloc::GroupDetailsBloc(
    Group group, GroupsRepository &groups, GroupDetailsLinks links, QObject *parent)
    : Bloc(GroupDetailsState { ._group = group }, parent)
    , m_group(std::move(group))
    , m_groups(groups)
    , m_links(std::move(links))
{
    // The member coroutines take their arguments by value, because the event in the lambda is gone
    // once the lambda returns while the coroutine may still be waiting.
    on<LoadGroupDetails>([this](LoadGroupDetails) { return load(); });
    on<OpenGroupSlotEditor>([this](OpenGroupSlotEditor event) { return openSlotEditor(event.position); });
    on<SaveGroupSlot>([this](SaveGroupSlot event) { return saveSlot(event.position, event.draft); });
    on<DeleteGroupSlot>([this](DeleteGroupSlot event) { return deleteSlot(event.slotId); });
    on<WithdrawGroupStudent>([this](WithdrawGroupStudent event) { return withdraw(event.studentId); });
    on<FindTransferTargets>([this](FindTransferTargets event) { return findTargets(event.enrollment); });
    on<TransferGroupStudent>(
        [this](TransferGroupStudent event) { return transfer(event.studentId, event.targetGroupId); });
    on<StartSmartAttendance>([this](StartSmartAttendance) { return startSmartAttendance(); });
    on<DeleteDetailedGroup>([this](DeleteDetailedGroup) { return deleteGroup(); });
}

QString GroupDetailsBloc::slotsNotLoadedNotice()
{
    return QStringLiteral("لا يمكن تعديل المواعيد قبل تحميلها من الخادم");
}

// Reads the group, the members and the payments one after another, each with its own catch, so one
// failure does not stop the rest. A failed group read keeps the group on show, and failed payments
// leave the status map empty.
QCoro::Task<> GroupDetailsBloc::load()
{
    QPointer<GroupDetailsBloc> alive(this);
    // Numbers this load. If load 1 is still waiting when load 2 starts, the counter reads 2 and
    // load 1 drops its results at the end.
    const quint64 generation = ++m_loadGeneration;
    // Taken before the first read, so that a slot saved at any point during the load can be
    // noticed.
    const quint64 slotSaves = m_slotSaves;
    emitChanged([](GroupDetailsState &next) {
        next.isReading = true;
        next._enrollmentsLoadFailed = false;
    });
    const QString id = m_group.id;

    std::optional<FetchedGroup> fetched;
    try {
        QCoro::Task<FetchedGroup> groupRead = m_groups.fetchGroup(id);
        fetched = co_await std::move(groupRead);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to refresh group details: ")
            + errorText(std::current_exception()));
    }
    // The coroutine's own locals are still valid here, but the bloc's members are gone if it was
    // destroyed during the wait.
    if (!alive)
        co_return;

    QList<StudentGroupEnrollment> enrollments;
    bool enrollmentsFailed = false;
    try {
        QCoro::Task<QList<StudentGroupEnrollment>> membersRead = m_groups.getGroupEnrollments(id);
        enrollments = co_await std::move(membersRead);
    } catch (...) {
        enrollmentsFailed = true;
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to load enrollments: ")
            + errorText(std::current_exception()));
    }
    if (!alive)
        co_return;
    // Sent only by the newest load, so overlapping loads do not repeat the notice.
    if (enrollmentsFailed && generation == m_loadGeneration)
        emit notice(GroupDetailsNotice::enrollmentsLoadFailed,
            QStringLiteral("تعذّر تحميل قائمة الطلاب — تحقق من الاتصال وأعد المحاولة"));

    QHash<QString, GroupPaymentStatus> payments;
    try {
        QCoro::Task<QList<GroupPaymentStatus>> paymentsRead = m_groups.getGroupPaymentStatus(id);
        const QList<GroupPaymentStatus> rows = co_await std::move(paymentsRead);
        for (const GroupPaymentStatus &row : rows) {
            // A later row of the same student replaces an earlier one.
            if (!row.studentId.isEmpty())
                payments.insert(row.studentId, row);
        }
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to load payment status: ")
            + errorText(std::current_exception()));
    }
    // An outdated load also leaves isReading set, because the newer one is still running and
    // clears it itself.
    if (!alive || generation != m_loadGeneration)
        co_return;

    // A slot saved while this load ran is newer than the group it read.
    const bool takeGroup = fetched && slotSaves == m_slotSaves;
    // Members and payments are taken even when the group is not. After a failed read the member
    // list is empty, and the flag tells that apart from a group without students.
    emitChanged([&](GroupDetailsState &next) {
        if (takeGroup) {
            next._group = fetched->group;
            next.slotsFromBackend = fetched->fromBackend;
        }
        next._enrollments = enrollments;
        next._enrollmentsLoadFailed = enrollmentsFailed;
        next._paymentStatusByStudent = payments;
        next.isReading = false;
    });
}

QCoro::Task<> GroupDetailsBloc::openSlotEditor(std::optional<int> position)
{
    if (!state().canChangeSlots())
        co_return;
    // No position means a new slot. With three slots the valid positions are 0 to 2.
    if (position && (*position < 0 || *position >= state()._group.sessions.size()))
        co_return;
    QPointer<GroupDetailsBloc> alive(this);
    QList<Room> rooms;
    try {
        QCoro::Task<QList<Room>> roomsRead = m_links.timetable.readRooms();
        rooms = co_await std::move(roomsRead);
    } catch (...) {
        // Without rooms the editor offers none.
    }
    if (!alive)
        co_return;
    // The slots are looked up again after the wait, since a deletion or a load may have shortened
    // the list while the rooms were read.
    const QList<ScheduleSession> &sessions = state()._group.sessions;
    if (position && *position >= sessions.size())
        co_return;
    const GroupSlotDraft draft
        = position ? GroupSlotDraft::forSlot(sessions.at(*position)) : GroupSlotDraft::forNew();
    emit slotEditorReady(rooms, position, draft);
}

QCoro::Task<> GroupDetailsBloc::saveSlot(std::optional<int> position, GroupSlotDraft draft)
{
    // Another change is being saved or checked: the editor stays open for another try.
    if (state().isSavingSlot || state().isCheckingSlot)
        co_return;
    if (!state().slotsFromBackend) {
        emit slotRefused(slotsNotLoadedNotice());
        co_return;
    }
    if (draft.endsPastMidnight()) {
        emit slotRefused(SlotTimes::pastMidnightNotice());
        co_return;
    }
    // A copy, because the state can change while the room is being checked below.
    const Group base = state()._group;
    if (position && (*position < 0 || *position >= base.sessions.size()))
        co_return;
    // An edited slot keeps its stored id and status, so the save replaces it; a new one gets a
    // fresh id and starts as scheduled.
    const ScheduleSession slot = position
        ? draft.slotFor(base, base.sessions.at(*position).id, base.sessions.at(*position).status)
        : draft.slotFor(base, Ids::newUuid(), SessionStatus::scheduled);
    // A slot without a room skips both room checks and goes straight to the save.
    if (!slot.roomId.isEmpty()) {
        // The group's own slots are compared first, which needs no request.
        if (const std::optional<QString> clash = m_links.timetable.roomClashIn(base.sessions, slot)) {
            emit slotRefused(*clash);
            co_return;
        }
        QPointer<GroupDetailsBloc> alive(this);
        emitChanged([](GroupDetailsState &next) { next.isCheckingSlot = true; });
        QList<ScheduleSession> overlapping;
        try {
            QCoro::Task<QList<ScheduleSession>> check
                = m_links.timetable.overlapping(slot.dayOfWeek, slot.startTime, slot.endTime);
            overlapping = co_await std::move(check);
        } catch (...) {
            Console::print(
                QStringLiteral("Error checking schedule conflict: ") + errorText(std::current_exception()));
        }
        if (!alive)
            co_return;
        // Cleared before the result is judged, so that no refusal below leaves the page marked as
        // checking.
        emitChanged([](GroupDetailsState &next) { next.isCheckingSlot = false; });
        // This group's own slots on the timetable are what the save replaces.
        overlapping.removeIf([&](const ScheduleSession &other) { return other.groupId == base.id; });
        if (const std::optional<QString> clash = m_links.timetable.roomClashIn(overlapping, slot)) {
            emit slotRefused(*clash);
            co_return;
        }
        // Asked again because a load or another save may have changed the state during the check.
        if (!state().canChangeSlots()) {
            emit slotRefused(slotsNotLoadedNotice());
            co_return;
        }
    }
    // Sent before the write. If the write then fails, that arrives later as a slotSaveFailed
    // notice.
    emit slotAccepted();
    // Starts from the current slots instead of the earlier copy, so slots that a load brought in
    // meanwhile are not overwritten.
    QList<ScheduleSession> sessions = state()._group.sessions;
    if (!position) {
        sessions.append(slot);
        QCoro::Task<> save = saveSlots(
            sessions, QStringLiteral("تم إضافة الميعاد بنجاح"), QStringLiteral("فشل إضافة الميعاد: "));
        co_await std::move(save);
        co_return;
    }
    // The slot edited is gone or moved while its room was checked: nothing is saved.
    if (*position >= sessions.size() || sessions.at(*position).id != slot.id)
        co_return;
    sessions[*position] = slot;
    QCoro::Task<> save
        = saveSlots(sessions, QStringLiteral("تم تعديل الموعد بنجاح"), QStringLiteral("فشل تعديل الموعد: "));
    co_await std::move(save);
}

// Removes the slot by id and saves the remaining list. An id that is not in the list leaves it as
// it was, and the save still runs.
QCoro::Task<> GroupDetailsBloc::deleteSlot(QString slotId)
{
    if (!state().canChangeSlots())
        co_return;
    QList<ScheduleSession> sessions = state()._group.sessions;
    sessions.removeIf([&](const ScheduleSession &kept) { return kept.id == slotId; });
    QCoro::Task<> save
        = saveSlots(sessions, QStringLiteral("تم حذف الموعد بنجاح"), QStringLiteral("فشل حذف الموعد: "));
    co_await std::move(save);
}

// The common last step of adding, editing and deleting: it writes the whole group with the new
// list, not a single slot. The state takes the new slots only after the write succeeds, so a
// failure leaves the old ones on show. The timetable's cache is dropped in both cases.
QCoro::Task<> GroupDetailsBloc::saveSlots(
    QList<ScheduleSession> sessions, QString successText, QString failurePrefix)
{
    QPointer<GroupDetailsBloc> alive(this);
    const Group changed = state()._group.copyWith(sessions);
    emitChanged([](GroupDetailsState &next) { next.isSavingSlot = true; });
    std::optional<QString> error;
    try {
        QCoro::Task<> update = m_groups.updateGroup(changed);
        co_await std::move(update);
    } catch (...) {
        // Read inside the catch block, as there is no current exception once it ends.
        error = UserFacingError::current();
    }
    if (!alive)
        co_return;
    // The timetable shows these slots too.
    m_links.timetable.forgetCache();
    if (error) {
        emitChanged([](GroupDetailsState &next) { next.isSavingSlot = false; });
        emit notice(GroupDetailsNotice::slotSaveFailed, failurePrefix + *error);
        co_return;
    }
    // Lets a load in progress see that its group is out of date: one that noted 4 finds 5 and
    // keeps the slots saved here.
    ++m_slotSaves;
    emitChanged([&changed](GroupDetailsState &next) {
        next._group = changed;
        next.isSavingSlot = false;
    });
    emit notice(GroupDetailsNotice::slotSaved, successText);
}

QCoro::Task<> GroupDetailsBloc::withdraw(QString studentId)
{
    // QCoro tasks start at once, so the request may already be under way when it is handed on. An
    // exception stored in the task is rethrown where runMemberChange() awaits it, inside its try
    // block.
    QCoro::Task<> withdrawal = m_groups.withdrawStudentFromGroup(m_group.id, studentId);
    QCoro::Task<> run = runMemberChange(std::move(withdrawal), GroupDetailsNotice::withdrawn,
        QStringLiteral("تم سحب الطالب بنجاح"), GroupDetailsNotice::withdrawFailed,
        QStringLiteral("فشل سحب الطالب: "));
    co_await std::move(run);
}

// Awaits a withdrawal or a transfer and reports the outcome with the texts given. Success also
// reloads the page, since the member list in the state is not edited by hand; a failure leaves the
// state as it was.
QCoro::Task<> GroupDetailsBloc::runMemberChange(QCoro::Task<> change, GroupDetailsNotice done,
    QString doneText, GroupDetailsNotice failed, QString failurePrefix)
{
    QPointer<GroupDetailsBloc> alive(this);
    try {
        co_await std::move(change);
    } catch (...) {
        const QString error = UserFacingError::current();
        if (alive)
            emit notice(failed, failurePrefix + error);
        co_return;
    }
    if (!alive)
        co_return;
    // Started without waiting for it, so the success notice does not wait for the three reads.
    Async::start(load());
    emit notice(done, doneText);
}

QCoro::Task<> GroupDetailsBloc::findTargets(StudentGroupEnrollment enrollment)
{
    QPointer<GroupDetailsBloc> alive(this);
    QList<Group> all;
    try {
        QCoro::Task<QList<Group>> groupsRead = m_groups.getGroups();
        all = co_await std::move(groupsRead);
    } catch (...) {
        const QString error = UserFacingError::current();
        if (alive)
            emit notice(GroupDetailsNotice::transferFailed, QStringLiteral("فشل النقل: ") + error);
        co_return;
    }
    if (!alive)
        co_return;
    // Any other group of the subject, whatever its status or how full it is.
    QList<Group> targets;
    for (const Group &candidate : std::as_const(all)) {
        // Leaves out the group itself and keeps those with the same course id.
        if (candidate.id != m_group.id && candidate.courseId == m_group.courseId)
            targets.append(candidate);
    }
    // Having no target is answered with a notice, so transferTargetsFound carries at least one
    // group.
    if (targets.isEmpty()) {
        emit notice(GroupDetailsNotice::noTransferTarget, QStringLiteral("لا توجد مجموعات أخرى لنفس المادة"));
        co_return;
    }
    emit transferTargetsFound(enrollment, targets);
}

// Follows the same path as withdraw(); the reload afterwards is of this group, not of the target.
QCoro::Task<> GroupDetailsBloc::transfer(QString studentId, QString targetGroupId)
{
    QCoro::Task<> move = m_groups.transferStudentToGroup(m_group.id, studentId, targetGroupId);
    QCoro::Task<> run = runMemberChange(std::move(move), GroupDetailsNotice::transferred,
        QStringLiteral("تم نقل الطالب بنجاح"), GroupDetailsNotice::transferFailed,
        QStringLiteral("فشل النقل: "));
    co_await std::move(run);
}

QCoro::Task<> GroupDetailsBloc::startSmartAttendance()
{
    // A second tap while the first request is running does nothing.
    if (state().isStartingSmart)
        co_return;
    QPointer<GroupDetailsBloc> alive(this);
    emitChanged([](GroupDetailsState &next) { next.isStartingSmart = true; });
    // Read once, so the three times passed on are exactly 15 and 90 minutes apart from the same
    // start.
    const QDateTime now = Clock::instance().now();
    std::optional<QString> sessionId;
    std::optional<QString> error;
    try {
        QCoro::Task<std::optional<QString>> start = m_links.createSmartSession(
            m_group.id, now, now.addSecs(onTimeSeconds), now.addSecs(sessionSeconds));
        sessionId = co_await std::move(start);
    } catch (...) {
        error = UserFacingError::current();
    }
    if (!alive)
        co_return;
    // Cleared on success and failure alike, so the action can be tried again.
    emitChanged([](GroupDetailsState &next) { next.isStartingSmart = false; });
    // A session the backend never made cannot be joined by the students' phones.
    if (!error && !sessionId)
        error = QStringLiteral("لا يمكن بدء جلسة حضور مباشرة بدون اتصال بالإنترنت");
    if (error) {
        emit notice(
            GroupDetailsNotice::smartSessionFailed, QStringLiteral("فشل بدء الحضور الذكي: ") + *error);
        co_return;
    }
    // The id is present here, because a missing one was turned into an error above.
    emit smartSessionStarted(state()._group.groupName, *sessionId);
}

// The state is left alone in both outcomes; the result is told by a notice.
QCoro::Task<> GroupDetailsBloc::deleteGroup()
{
    QPointer<GroupDetailsBloc> alive(this);
    try {
        QCoro::Task<> removal = m_groups.deleteGroup(state()._group.id);
        co_await std::move(removal);
    } catch (...) {
        const QString error = UserFacingError::current();
        if (alive)
            emit notice(GroupDetailsNotice::deleteFailed, QStringLiteral("فشل حذف المجموعة: ") + error);
        co_return;
    }
    if (alive)
        emit notice(GroupDetailsNotice::deleted, QStringLiteral("تم حذف المجموعة بنجاح"));
}
