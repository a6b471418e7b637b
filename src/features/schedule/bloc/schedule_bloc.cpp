/*
 * Runs the timetable's events as coroutines that turn repository answers into states. A change
 * checks its slot against the current state where a clash is possible, emits loading, awaits the
 * repository, and then either emits a failure or queues a LoadSchedule. The change handlers leave
 * the lists alone; only a successful load replaces them. Exceptions from the awaited calls are
 * held in an exception_ptr and dealt with after the try block, once a QPointer has shown that the
 * holder outlived the wait.
 */
#include "features/schedule/bloc/schedule_bloc.h"

#include <QPointer>

#include <exception>
#include <memory>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "features/groups/data/groups_repository.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/schedule/domain/schedule_validator.h"
#include "features/subjects/data/subjects_repository.h"
#include "features/teachers/data/teachers_repository.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

// Awaits one of several reads started together; its failure is kept in `failure` (the first one
// wins), so every read has ended before the holder goes on.
template<typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> read, std::shared_ptr<std::exception_ptr> failure)
{
    // QCoro tasks start when they are called, so the read is already under way here and this await
    // only collects it. A caught exception comes out as nullopt, so the caller must look at
    // `failure` before it dereferences the value.
    try {
        co_return co_await std::move(read);
    } catch (...) {
        // First means earliest to fail, not first in the caller's list: if the rooms fail at once
        // and the slots a second later, the rooms' error is the one shown. The shared_ptr is held
        // by each coroutine frame, so the slot for the error lasts as long as any read that may
        // write it.
        if (!*failure)
            *failure = std::current_exception();
    }
    co_return std::nullopt;
}

} // namespace

// Nothing is read here. The lists stay empty until a LoadSchedule has succeeded.
ScheduleBloc::ScheduleBloc(GroupsRepository &groups, RoomsRepository &rooms, ScheduleRepository &schedule,
    SubjectsRepository &subjects, TeachersRepository &teachers, QObject *parent)
    : Bloc(ScheduleState {}, parent)
    , m_groups(groups)
    , m_rooms(rooms)
    , m_schedule(schedule)
    , m_subjects(subjects)
    , m_teachers(teachers)
{
    // Because events run one after another, a LoadSchedule added at the end of a handler starts
    // only after that handler has returned, and after any changes that were already waiting.
    on<LoadSchedule>([this](LoadSchedule event) { return _onLoadSchedule(event); }, EventPolicy::Serial);
    on<AddSession>([this](AddSession event) { return _onAddSession(std::move(event)); }, EventPolicy::Serial);
    on<UpdateSession>(
        [this](UpdateSession event) { return _onUpdateSession(std::move(event)); }, EventPolicy::Serial);
    on<DeleteSession>(
        [this](DeleteSession event) { return _onDeleteSession(std::move(event)); }, EventPolicy::Serial);
    on<CreateGroupAndSession>(
        [this](CreateGroupAndSession event) { return _onCreateGroupAndSession(std::move(event)); },
        EventPolicy::Serial);
}

QCoro::Task<> ScheduleBloc::_onLoadSchedule(LoadSchedule event)
{
    // The holder can be destroyed while this coroutine is suspended. The QPointer then reads null,
    // and the handler must return before it touches a member or emits; the other handlers follow
    // the same pattern.
    QPointer<ScheduleBloc> alive(this);
    Console::print(QStringLiteral("📅 [ScheduleBloc] _onLoadSchedule started (forceRefresh: %1)")
                       .arg(event.forceRefresh ? QStringLiteral("true") : QStringLiteral("false")));
    // The loading state still carries the previous lists, since copyWith replaces only what it is
    // given.
    emitState(state().copyWith(ScheduleStatus::loading));
    Console::print(QStringLiteral("📅 [ScheduleBloc] Fetching sessions..."));

    // All five reads are sent before any answer is awaited.
    const auto failure = std::make_shared<std::exception_ptr>();
    QCoro::Task<std::optional<QList<ScheduleSession>>> sessionsRead
        = settle(m_schedule.getSessions(event.forceRefresh), failure);
    QCoro::Task<std::optional<QList<Subject>>> subjectsRead = settle(m_subjects.getSubjects(), failure);
    QCoro::Task<std::optional<QList<Teacher>>> teachersRead = settle(m_teachers.getTeachers(), failure);
    QCoro::Task<std::optional<QList<Room>>> roomsRead = settle(m_rooms.getRooms(), failure);
    QCoro::Task<std::optional<QList<Group>>> groupsRead
        = settle(m_groups.getGroups({}, event.forceRefresh), failure);
    // The order of these awaits does not matter for time, as the reads already run side by side:
    // reads of 200, 50, 50, 80 and 120 ms take about 200 ms, not 500. Each one is collected even
    // when an earlier one has failed.
    std::optional<QList<ScheduleSession>> sessions = co_await std::move(sessionsRead);
    std::optional<QList<Subject>> subjects = co_await std::move(subjectsRead);
    std::optional<QList<Teacher>> teachers = co_await std::move(teachersRead);
    std::optional<QList<Room>> rooms = co_await std::move(roomsRead);
    std::optional<QList<Group>> groups = co_await std::move(groupsRead);
    if (!alive)
        co_return;

    // One failed read discards the answers of the others, so the state never mixes fresh slots
    // with older teachers or rooms. The previous lists stay in place under the failure.
    if (*failure) {
        Console::print(QStringLiteral("❌ [ScheduleBloc] LoadSchedule Error: ") + errorText(*failure));
        _fail(UserFacingError::text(*failure));
        co_return;
    }
    // With no failure recorded, each settle has returned a value, so the five optionals can be
    // dereferenced from here on. The counts are logged before the lists are moved out below.
    Console::print(QStringLiteral("📅 [ScheduleBloc] Sessions fetched: %1").arg(sessions->size()));
    Console::print(QStringLiteral("📅 [ScheduleBloc] Subjects fetched: %1").arg(subjects->size()));
    Console::print(QStringLiteral("📅 [ScheduleBloc] Teachers fetched: %1").arg(teachers->size()));
    Console::print(QStringLiteral("📅 [ScheduleBloc] Rooms fetched: %1").arg(rooms->size()));
    Console::print(QStringLiteral("📅 [ScheduleBloc] Groups fetched: %1").arg(groups->size()));
    emitState(state().copyWith(ScheduleStatus::success, std::move(sessions), std::move(subjects),
        std::move(teachers), std::move(rooms), std::move(groups)));
}

QCoro::Task<> ScheduleBloc::_onAddSession(AddSession event)
{
    QPointer<ScheduleBloc> alive(this);
    Console::print(QStringLiteral("➕ [ScheduleBloc] _onAddSession started"));
    if (_refuseOccupiedRoom(event.session))
        co_return;
    emitState(state().copyWith(ScheduleStatus::loading));
    // Carrying the exception out of the try lets the alive check come first: if the holder is
    // gone, the error is neither logged nor emitted.
    std::exception_ptr failure;
    try {
        Console::print(QStringLiteral("➕ [ScheduleBloc] Calling _scheduleRepo.addSession..."));
        co_await m_schedule.addSession(std::move(event.session));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        Console::print(QStringLiteral("❌ [ScheduleBloc] AddSession Error: ") + errorText(failure));
        _fail(UserFacingError::text(failure));
        co_return;
    }
    Console::print(QStringLiteral("✅ [ScheduleBloc] Session added successfully! Reloading schedule..."));
    // Queued as an event of its own rather than awaited. The state stays at loading until that
    // load emits success or failure, and false lets it use the caches.
    add(LoadSchedule { false });
}

// The status in the event decides whether the room is checked, not the stored one. Restoring a
// cancelled slot is therefore checked like any other edit, as its room may have been taken in the
// meantime.
QCoro::Task<> ScheduleBloc::_onUpdateSession(UpdateSession event)
{
    QPointer<ScheduleBloc> alive(this);
    Console::print(QStringLiteral("📥 [ScheduleBloc] UpdateSession event received"));
    // Cancelling frees the room; only a slot that stays active may not take an occupied one.
    if (event.session.status != SessionStatus::cancelled && _refuseOccupiedRoom(event.session))
        co_return;
    emitState(state().copyWith(ScheduleStatus::loading));
    std::exception_ptr failure;
    try {
        Console::print(QStringLiteral("🔄 [ScheduleBloc] Calling _scheduleRepo.updateSession..."));
        co_await m_schedule.updateSession(std::move(event.session));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        _fail(UserFacingError::text(failure));
        co_return;
    }
    Console::print(QStringLiteral("✅ [ScheduleBloc] Update successful, reloading schedule..."));
    add(LoadSchedule { false });
}

// There is no room check here, because removing a slot cannot create a clash.
QCoro::Task<> ScheduleBloc::_onDeleteSession(DeleteSession event)
{
    QPointer<ScheduleBloc> alive(this);
    Console::print(QStringLiteral("🗑️ [ScheduleBloc] _onDeleteSession started"));
    emitState(state().copyWith(ScheduleStatus::loading));
    std::exception_ptr failure;
    try {
        Console::print(QStringLiteral("🗑️ [ScheduleBloc] Calling _scheduleRepo.deleteSession..."));
        co_await m_schedule.deleteSession(std::move(event.id));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        Console::print(QStringLiteral("❌ [ScheduleBloc] DeleteSession Error: ") + errorText(failure));
        _fail(UserFacingError::text(failure));
        co_return;
    }
    Console::print(QStringLiteral("✅ [ScheduleBloc] Session deleted! Reloading schedule..."));
    add(LoadSchedule { false });
}

QCoro::Task<> ScheduleBloc::_onCreateGroupAndSession(CreateGroupAndSession event)
{
    QPointer<ScheduleBloc> alive(this);
    Console::print(QStringLiteral("✨ [ScheduleBloc] _onCreateGroupAndSession started"));
    // Checked before the group is made, so a refused slot leaves no group behind.
    if (_refuseOccupiedRoom(event.session))
        co_return;
    emitState(state().copyWith(ScheduleStatus::loading));
    std::exception_ptr failure;
    try {
        Console::print(QStringLiteral("🆕 [ScheduleBloc] Creating new group: ") + event.group.groupName
            + QStringLiteral("..."));
        // The group has to be stored first, since the slot is linked with the id and name of the
        // stored group and not with those the event carried.
        const Group stored = co_await m_groups.addGroup(std::move(event.group));
        Console::print(QStringLiteral("✅ [ScheduleBloc] Group created with ID: ") + stored.id);
        ScheduleSession linked
            = event.session.copyWith({ .groupName = stored.groupName, .groupId = stored.id });
        Console::print(QStringLiteral("➕ [ScheduleBloc] Adding session linked to group..."));
        co_await m_schedule.addSession(std::move(linked));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        Console::print(QStringLiteral("❌ [ScheduleBloc] CreateGroupAndSession Error: ") + errorText(failure));
        _fail(UserFacingError::text(failure));
        co_return;
    }
    Console::print(QStringLiteral("✅ [ScheduleBloc] Group & Session created successfully! Reloading..."));
    // Forced, unlike after the other changes, so that the group list is also read past its cache
    // and can show the new group.
    add(LoadSchedule { true });
}

bool ScheduleBloc::_refuseOccupiedRoom(const ScheduleSession &session)
{
    // The check compares with the slots in the current state, so it is only as fresh as the last
    // successful load. It must run before the handler moves the session into a repository call.
    const ValidationResult result = ScheduleValidator::validateSession(state().sessions, session);
    if (result.type == ConflictType::gradeConcurrency) {
        Console::print(QStringLiteral("⚠️ [ScheduleBloc] Validation Warning: ")
            + result.message.value_or(QString()));
        return false;
    }
    // Any verdict other than an occupied room lets the slot through.
    if (result.type != ConflictType::roomOccupied)
        return false;
    const QString message = result.message.value_or(QString());
    Console::print(QStringLiteral("❌ [ScheduleBloc] Validation Failed: ") + message);
    // Two states follow each other on purpose: the failure carries the message to the screen, then
    // success returns it to the lists. The reverse order would leave the screen in failure. The
    // message survives into the success state, so readers must go by the status and not by whether
    // a message is set.
    _fail(message);
    emitState(state().copyWith(ScheduleStatus::success));
    return true;
}

void ScheduleBloc::_fail(QString message)
{
    // The five nullopts stand for the lists in copyWith's parameter order. Passing none keeps the
    // lists, so a failed load or change does not empty the timetable.
    emitState(state().copyWith(ScheduleStatus::failure, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::move(message)));
}
