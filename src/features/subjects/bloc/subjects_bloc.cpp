/*
 * Turns each event of the subjects screen into repository calls and emitted states. The
 * constructor binds one coroutine handler to each event type. A load emits the loading status,
 * awaits both lists and emits success only when both have arrived. A change awaits its single
 * write and ends in _settleChange, which either emits the failure or adds a LoadSubjects event.
 * Every handler catches its failures as user-facing text and checks that the object still exists
 * before it touches the state again.
 */
#include "features/subjects/bloc/subjects_bloc.h"

#include <QPointer>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "features/settings/data/settings_repository.h"
#include "features/subjects/data/subjects_repository.h"

using BackendRequests::currentError;

SubjectsBloc::SubjectsBloc(SubjectsRepository &repository, SettingsRepository &prices, QObject *parent)
    : Bloc(SubjectsState {}, parent)
    , m_repository(repository)
    , m_prices(prices)
{
    // Every handler needs the serial policy: two loads running side by side could finish in the
    // wrong order and leave the older lists in the state.
    on<LoadSubjects>([this](LoadSubjects event) { return _onLoadSubjects(event); }, EventPolicy::Serial);
    on<AddSubject>([this](AddSubject event) { return _onAddSubject(std::move(event)); }, EventPolicy::Serial);
    on<UpdateSubject>(
        [this](UpdateSubject event) { return _onUpdateSubject(std::move(event)); }, EventPolicy::Serial);
    on<DeleteSubject>(
        [this](DeleteSubject event) { return _onDeleteSubject(std::move(event)); }, EventPolicy::Serial);
}

QCoro::Task<> SubjectsBloc::_onLoadSubjects(LoadSubjects)
{
    // The object can be deleted while the coroutine is suspended, so after an await `this` is used
    // only if this pointer is still set.
    QPointer<SubjectsBloc> alive(this);
    // The lists stay while loading, so a reload keeps them on screen.
    emitState(state().copyWith(SubjectsStatus::loading));
    std::optional<QList<Subject>> subjects;
    std::optional<QList<CoursePrice>> prices;
    std::optional<QString> failure;
    // Both reads are sent before either answer is awaited, and both are awaited whatever the
    // other's outcome, so that neither is left running once the load has ended.
    QCoro::Task<QList<Subject>> subjectsRead = m_repository.getSubjects();
    QCoro::Task<QList<CoursePrice>> pricesRead = m_prices.getCoursePrices();
    try {
        prices = co_await std::move(pricesRead);
    } catch (...) {
        failure = UserFacingError::current();
    }
    try {
        subjects = co_await std::move(subjectsRead);
    } catch (...) {
        // When both reads fail, this text replaces the one from the prices read, so the state
        // carries the subjects failure.
        failure = UserFacingError::current();
    }
    if (!alive)
        co_return;
    // One failed read is enough to drop the other's result: both lists are passed as nullopt and
    // the earlier ones stay.
    if (failure)
        emitState(state().copyWith(SubjectsStatus::failure, std::nullopt, std::nullopt, failure));
    else
        emitState(state().copyWith(SubjectsStatus::success, std::move(subjects), std::move(prices)));
}

QCoro::Task<> SubjectsBloc::_onAddSubject(AddSubject event)
{
    QPointer<SubjectsBloc> alive(this);
    std::optional<QString> failure;
    try {
        co_await m_repository.addSubject(std::move(event.subject));
    } catch (...) {
        failure = UserFacingError::current();
    }
    if (alive)
        _settleChange(std::move(failure));
}

QCoro::Task<> SubjectsBloc::_onUpdateSubject(UpdateSubject event)
{
    QPointer<SubjectsBloc> alive(this);
    std::optional<QString> failure;
    try {
        co_await m_repository.updateSubject(std::move(event.subject));
    } catch (...) {
        failure = UserFacingError::current();
    }
    if (alive)
        _settleChange(std::move(failure));
}

QCoro::Task<> SubjectsBloc::_onDeleteSubject(DeleteSubject event)
{
    QPointer<SubjectsBloc> alive(this);
    std::optional<QString> failure;
    try {
        co_await m_repository.deleteSubject(std::move(event.id));
    } catch (...) {
        failure = UserFacingError::current();
    }
    if (alive)
        _settleChange(std::move(failure));
}

void SubjectsBloc::_settleChange(std::optional<QString> failure)
{
    // The lists are left alone on failure, since the screen's last loaded data is still what it
    // can show.
    if (failure)
        emitState(state().copyWith(SubjectsStatus::failure, std::nullopt, std::nullopt, std::move(failure)));
    else
        add(LoadSubjects {});
}
