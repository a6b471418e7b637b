/*
 * Runs the price list's events: the constructor binds each event type to a coroutine that calls
 * the repository and reports through state and signals. Saving and deleting share _change(), which
 * raises a busy flag, sends the request, lowers the flag, and on success queues a new load. A
 * simulation follows the same pattern but changes no data, so it ends in impactReady instead of a
 * load. Each coroutine holds a QPointer to the bloc across its waits on the backend and stops if
 * the bloc is gone.
 */
#include "features/settings/bloc/course_prices_bloc.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/providers/center_provider.h"
#include "features/settings/data/settings_repository.h"
#include "platform/async.h"

namespace {

QString failureText(const std::exception_ptr &error)
{
    return QStringLiteral("خطأ: ") + UserFacingError::text(error);
}

} // namespace

CoursePricesBloc::CoursePricesBloc(SettingsRepository &prices, CenterProvider &center,
    SubjectsLoader loadSubjects, std::optional<QString> preselectedSubject, bool autoOpenAddDialog,
    QObject *parent)
    : Bloc(CoursePricesState {}, parent)
    , m_prices(prices)
    , m_center(center)
    , m_loadSubjects(std::move(loadSubjects))
    , m_preselectedSubject(std::move(preselectedSubject))
    , m_autoOpenAddDialog(autoOpenAddDialog)
{
    on<LoadCoursePrices>([this](LoadCoursePrices event) { return _onLoad(event); });
    on<SaveCoursePrice>([this](SaveCoursePrice event) { return _onSave(std::move(event)); });
    on<DeleteCoursePrice>([this](DeleteCoursePrice event) { return _onDelete(std::move(event)); });
    on<SimulatePriceImpact>([this](SimulatePriceImpact event) { return _onSimulate(std::move(event)); });
}

bool CoursePricesBloc::canChange() const
{
    return m_center.isManager();
}

void CoursePricesBloc::_failed(const std::exception_ptr &error)
{
    emit notice(CoursePricesNotice::failed, failureText(error));
}

QCoro::Task<> CoursePricesBloc::_onLoad(LoadCoursePrices)
{
    // Two overlapping loads get, say, generations 1 and 2. When the first one ends, 1 no longer
    // equals 2, so its answer is dropped, its error included, and the loading flag stays up until
    // the second ends.
    const int generation = ++m_loadGeneration;
    QPointer<CoursePricesBloc> alive(this);
    _loading();
    QList<CoursePrice> prices;
    QList<Subject> subjects;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<CoursePrice>> readPrices = m_prices.getCoursePrices();
        prices = co_await std::move(readPrices);
        // The subjects loader is a member, so it must not be called once the bloc was destroyed
        // during the first wait.
        if (!alive)
            co_return;
        QCoro::Task<QList<Subject>> readSubjects = m_loadSubjects();
        subjects = co_await std::move(readSubjects);
    } catch (...) {
        // A failure of either read lands here. If the prices arrive but the subjects fail,
        // _loaded() stores neither.
        failure = UserFacingError::current();
    }
    if (!alive || generation != m_loadGeneration)
        co_return;
    _loaded(std::move(prices), std::move(subjects), failure);
    if (failure)
        co_return;

    // The role is asked only now, after the load, so it is the one the centre context holds at
    // this moment.
    if (!m_autoOpenAddDialog || !m_preselectedSubject || !canChange())
        co_return;
    QCoro::Task<bool> wait = Async::delay(autoOpenDelayMs, this);
    if (co_await std::move(wait) && !isClosed())
        emit addDialogWanted(*m_preselectedSubject);
}

void CoursePricesBloc::_loading()
{
    CoursePricesState next = state();
    next.loading = true;
    next.error.reset();
    emitState(std::move(next));
}

void CoursePricesBloc::_loaded(
    QList<CoursePrice> prices, QList<Subject> subjects, std::optional<QString> failure)
{
    CoursePricesState next = state();
    next.loading = false;
    next.error = failure;
    // After a failed load the earlier prices, subjects and billing stay in the state beside the
    // error.
    if (!failure) {
        next.prices = std::move(prices);
        next.subjects = std::move(subjects);
        next.billing = m_center.billingConfig();
    }
    emitState(std::move(next));
}

QCoro::Task<> CoursePricesBloc::_onSave(SaveCoursePrice event)
{
    // The values are captured in the lambda object, not in the frame of the coroutine it starts,
    // so that object must live until the task ends. _change() ensures this by holding `send` as a
    // parameter by value. The wrapper also drops the QString that upsertCoursePrice returns,
    // because `send` must give a task without a result.
    std::function<QCoro::Task<>()> send = [this, values = std::move(event.values)]() -> QCoro::Task<> {
        QCoro::Task<QString> save = m_prices.upsertCoursePrice(values.subjectName, values.sessionPrice,
            values.gradeLevel, values.monthlyPrice, values.sessionsPerMonth);
        co_await std::move(save);
    };
    QCoro::Task<> change = _change(&CoursePricesState::saving, std::move(send), &CoursePricesBloc::priceSaved,
        CoursePricesNotice::saved, QStringLiteral("تم حفظ السعر بنجاح ✅"));
    co_await std::move(change);
}

QCoro::Task<> CoursePricesBloc::_onDelete(DeleteCoursePrice event)
{
    std::function<QCoro::Task<>()> send
        = [this, id = std::move(event.priceId)] { return m_prices.deleteCoursePrice(id); };
    QCoro::Task<> change = _change(&CoursePricesState::deleting, std::move(send),
        &CoursePricesBloc::priceDeleted, CoursePricesNotice::deleted, QStringLiteral("تم الحذف"));
    co_await std::move(change);
}

QCoro::Task<> CoursePricesBloc::_change(bool CoursePricesState::*busy, std::function<QCoro::Task<>()> send,
    void (CoursePricesBloc::*done)(), CoursePricesNotice doneKind, QString doneText)
{
    // `busy` points to the flag of one kind of change, so a second save is dropped without a
    // notice while a save runs, but a running save does not block a delete.
    if (state().*busy || !canChange())
        co_return;
    QPointer<CoursePricesBloc> alive(this);
    emitChanged([busy](CoursePricesState &state) { state.*busy = true; });
    std::exception_ptr failure;
    try {
        QCoro::Task<> sent = send();
        co_await std::move(sent);
    } catch (...) {
        // Kept for later instead of being told here, so that the busy flag is lowered on success
        // and failure alike, and only after the check that the bloc still exists.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    emitChanged([busy](CoursePricesState &state) { state.*busy = false; });
    if (failure) {
        _failed(failure);
        co_return;
    }
    emit(this->*done)();
    add(LoadCoursePrices {});
    emit notice(doneKind, doneText);
}

QCoro::Task<> CoursePricesBloc::_onSimulate(SimulatePriceImpact event)
{
    if (state().simulating)
        co_return;
    QPointer<CoursePricesBloc> alive(this);
    emitChanged([](CoursePricesState &state) { state.simulating = true; });
    PriceImpact impact;
    std::exception_ptr failure;
    try {
        // A reference is enough across the wait, since `event` is a by-value parameter and stays
        // in the coroutine's frame.
        const PriceImpactQuestion &question = event.question;
        QCoro::Task<PriceImpact> simulate = m_prices.simulatePriceImpact(
            question.subjectName, question.gradeLevel, question.newMonthlyPrice);
        impact = co_await std::move(simulate);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Lowered before the failure is looked at, otherwise a failed simulation would block every
    // later one at the check above.
    emitChanged([](CoursePricesState &state) { state.simulating = false; });
    if (failure) {
        _failed(failure);
        co_return;
    }
    emit impactReady(impact);
}
