/*
 * Keeps the roster list in step with the repository while reads overlap. A load, search or filter
 * takes a new generation number, emits its criteria into the state and then reads page 1 from that
 * state; a next page borrows the current number. When an answer arrives under an outdated number
 * it is dropped, whether it is a list or an error. Edits and deletions do not use the number: they
 * patch m_loaded by id after the repository has accepted the change, then derive the visible list
 * from it again. Their outcomes and the invitation codes leave as signals.
 */
#include "features/students/bloc/students_bloc.h"

#include <QPointer>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "features/students/data/students_repository.h"
#include "features/students/data/students_roster_filter.h"
#include "platform/async.h"

namespace {

// What the state's search text and filters ask of the repository, for one page.
StudentsQuery queryFor(const StudentsState &state, int page)
{
    StudentsQuery query;
    query.page = page;
    query.limit = StudentsBloc::pageSize;
    query.searchQuery = state.searchQuery;
    if (state.statusFilter)
        query.status = enumName(*state.statusFilter);
    // The "all grades" entry is a label of the filter, not a grade, so it is left out of the query
    // just like no filter.
    if (state.stageFilter && *state.stageFilter != StudentsBloc::allStages)
        query.gradeLevel = state.stageFilter;
    return query;
}

template<typename Key> QList<Student> sortedBy(QList<Student> students, Key key)
{
    // The sort is stable: students with equal keys keep the order they came in, so sorting by
    // stage leaves those within one stage in their previous order.
    std::stable_sort(students.begin(), students.end(),
        [&key](const Student &a, const Student &b) { return key(a) < key(b); });
    return students;
}

} // namespace

StudentsBloc::StudentsBloc(
    StudentsRepository &repository, std::function<void()> onDataChanged, QObject *parent)
    : Bloc(StudentsState {}, parent)
    , m_repository(repository)
    , m_onDataChanged(std::move(onDataChanged))
{
    on<LoadStudents>([this](LoadStudents event) { return onLoad(event); });
    on<LoadMoreStudents>([this](LoadMoreStudents event) { return onLoadMore(event); });
    on<SearchStudents>([this](SearchStudents event) { return onSearch(std::move(event)); });
    on<FilterStudents>([this](FilterStudents event) { return onFilter(std::move(event)); });
    on<SortStudents>([this](SortStudents event) { return onSort(std::move(event)); });
    on<UpdateStudent>([this](UpdateStudent event) { return onUpdate(std::move(event)); });
    on<DeleteStudent>([this](DeleteStudent event) { return onDelete(std::move(event)); });
    on<ShowInvitationCodes>(
        [this](ShowInvitationCodes event) { return onShowInvitationCodes(std::move(event)); });
}

QList<Student> StudentsBloc::_sortStudents(const QList<Student> &students, const std::optional<QString> &key)
{
    if (!key || key->isEmpty())
        return students;
    if (*key == u"name")
        return sortedBy(students, [](const Student &s) { return s.name; });
    if (*key == u"stage")
        return sortedBy(students, [](const Student &s) { return s.stage; });
    if (*key == u"created_at")
        return sortedBy(students, [](const Student &s) { return s.createdAt; });
    return students;
}

QList<Student> StudentsBloc::_applyFilters() const
{
    // The same test the repository applies to the cached roster: the name in any case or the
    // phone as typed, the status, and the grade.
    StudentsQuery filters = queryFor(state(), 1);
    // queryFor sets page and limit for a single read, but m_loaded may span several pages;
    // clearing both leaves only the criteria.
    filters.page.reset();
    filters.limit.reset();
    return StudentsRosterFilter::filtered(m_loaded, filters);
}

QCoro::Task<> StudentsBloc::onLoad(LoadStudents event)
{
    // The new number is taken before anything is emitted or awaited, so reads already on their way
    // are outdated from here on.
    const quint64 generation = ++m_generation;
    StudentsState::Changes loading { .status = StudentsStatus::loading, .isLoadingMore = false };
    // Without refresh the old list stays in the state while page 1 is read, and stays there if the
    // read fails.
    if (event.refresh) {
        m_loaded.clear();
        loading.students = QList<Student>();
        loading.filteredStudents = QList<Student>();
        loading.hasReachedMax = false;
        loading.currentPage = 1;
    }
    emitState(state().copyWith(loading));
    co_await readFirstPage(generation);
}

QCoro::Task<> StudentsBloc::onSearch(SearchStudents event)
{
    // Every keystroke overtakes the reads before it, also one whose answer is still on its way;
    // the text is read once the typing pauses.
    quint64 generation = ++m_generation;
    if (m_searchPauseMs > 0) {
        // Typing three letters quickly starts three waits numbered, say, 5, 6 and 7; the first two
        // wake to find 7 and stop, and only the third reads. The delay's result is tested first,
        // before any member is used.
        if (!co_await Async::delay(m_searchPauseMs, this) || isClosed() || generation != m_generation)
            co_return;
        // A next page asked for during the pause belongs to the list this read replaces.
        generation = ++m_generation;
    }
    // The search text enters the state only now, after the pause, so until then a next page would
    // still be asked for with the old text.
    emitState(state().copyWith({ .status = StudentsStatus::loading,
        .searchQuery = event.query.left(maxSearchLength),
        .hasReachedMax = false,
        .currentPage = 1,
        .isLoadingMore = false }));
    co_await readFirstPage(generation);
}

QCoro::Task<> StudentsBloc::onFilter(FilterStudents event)
{
    const quint64 generation = ++m_generation;
    // withFilters is needed besides copyWith because either filter may be set back to none, which
    // copyWith would take as "keep".
    emitState(state()
                  .withFilters(event.status, event.stage)
                  .copyWith({ .status = StudentsStatus::loading,
                      .hasReachedMax = false,
                      .currentPage = 1,
                      .isLoadingMore = false }));
    co_await readFirstPage(generation);
}

QCoro::Task<> StudentsBloc::readFirstPage(quint64 generation)
{
    QPointer<StudentsBloc> alive(this);
    // The criteria come from the state, so callers must emit theirs before calling this.
    const StudentsQuery query = queryFor(state(), 1);
    bool read = false;
    try {
        const QList<Student> page = co_await m_repository.getStudents(query);
        if (!alive || generation != m_generation)
            co_return;
        m_loaded = page;
        // The sort key is read after the wait, so an order chosen in the meantime applies to the
        // new page.
        const QList<Student> sorted = _sortStudents(page, state().sortKey);
        // A page shorter than 20 is the last: 13 students end the list, while a full 20 leave the
        // next page to be tried.
        emitState(state().copyWith({ .status = StudentsStatus::success,
            .students = sorted,
            .filteredStudents = sorted,
            .hasReachedMax = page.size() < pageSize,
            .currentPage = 1 }));
        read = true;
    } catch (...) {
        if (!alive || generation != m_generation)
            co_return;
        emitState(state().copyWith(
            { .status = StudentsStatus::failure, .errorMessage = UserFacingError::current() }));
    }
    // The counts are read outside the try block, after the list is shown, so the header's figures
    // do not delay it.
    if (read)
        co_await refreshRosterCounts();
}

QCoro::Task<> StudentsBloc::refreshRosterCounts()
{
    QPointer<StudentsBloc> alive(this);
    std::optional<RosterCounts> counts;
    try {
        counts = co_await m_repository.getRosterCounts();
    } catch (...) {
        // The header keeps counting the loaded students.
        co_return;
    }
    // No generation is checked: the counts cover the whole roster and do not depend on the search
    // or the filters.
    if (alive && !isClosed() && counts)
        emitState(state().copyWith({ .rosterCounts = counts }));
}

QCoro::Task<> StudentsBloc::onLoadMore(LoadMoreStudents)
{
    // A next page belongs to the list shown: none while page 1 is still being read.
    if (state().hasReachedMax || state().isLoadingMore || state().status == StudentsStatus::loading)
        co_return;
    QPointer<StudentsBloc> alive(this);
    // Copied, not increased: a next page must not overtake a read of page 1, but any such read
    // that starts later overtakes it.
    const quint64 generation = m_generation;
    // currentPage moves on only when the page arrives with students, so after a failure the same
    // page is asked for again.
    const int page = state().currentPage + 1;
    const StudentsQuery query = queryFor(state(), page);
    emitState(state().copyWith({ .isLoadingMore = true }));
    try {
        const QList<Student> more = co_await m_repository.getStudents(query);
        if (!alive || generation != m_generation)
            co_return;
        // Happens when the total is an exact multiple of the page size: with 40 students, page 2
        // is full and only an empty page 3 shows the end.
        if (more.isEmpty()) {
            emitState(state().copyWith({ .hasReachedMax = true, .isLoadingMore = false }));
            co_return;
        }
        m_loaded.append(more);
        // Everything loaded is sorted again, since students of the new page may belong between
        // those of earlier pages.
        const QList<Student> sorted = _sortStudents(m_loaded, state().sortKey);
        emitState(state().copyWith({ .students = sorted,
            .filteredStudents = sorted,
            .hasReachedMax = more.size() < pageSize,
            .currentPage = page,
            .isLoadingMore = false }));
    } catch (...) {
        if (!alive || generation != m_generation)
            co_return;
        // The status is left alone, so the list already loaded stays usable and only the message
        // reports the failure.
        emitState(state().copyWith(
            { .errorMessage = loadMoreFailurePrefix + UserFacingError::current(), .isLoadingMore = false }));
    }
}

QCoro::Task<> StudentsBloc::onSort(SortStudents event)
{
    // Works on the visible list without a read. The stored key is what later pages and reads of
    // page 1 are sorted by.
    emitState(state().copyWith(
        { .filteredStudents = _sortStudents(state().filteredStudents, event.key), .sortKey = event.key }));
    co_return;
}

QCoro::Task<> StudentsBloc::onUpdate(UpdateStudent event)
{
    QPointer<StudentsBloc> alive(this);
    const Student student = event.student;
    StudentChangeOutcome outcome { StudentChangeOutcome::Kind::updated, student.id, student.name,
        std::nullopt };
    try {
        co_await m_repository.updateStudent(student);
    } catch (...) {
        outcome.error = UserFacingError::current();
    }
    if (!alive)
        co_return;
    if (!outcome.error) {
        // Matched by id in the list as it is now, which a newer read may have replaced during the
        // wait; if the student is no longer in it, nothing is replaced.
        std::replace_if(
            m_loaded.begin(), m_loaded.end(), [&](const Student &s) { return s.id == student.id; }, student);
        // The filters are applied again because the edit can change whether the student passes:
        // one changed from active to overdue leaves a list filtered by active.
        emitState(state().copyWith({ .students = m_loaded, .filteredStudents = _applyFilters() }));
    }
    emit changeFinished(outcome);
}

QCoro::Task<> StudentsBloc::onDelete(DeleteStudent event)
{
    QPointer<StudentsBloc> alive(this);
    const QString id = event.id;
    // The name is looked up before the wait, while the student is still listed and the iterator is
    // valid. A student who is not loaded gets an empty name in the outcome.
    const auto listed
        = std::find_if(m_loaded.cbegin(), m_loaded.cend(), [&](const Student &s) { return s.id == id; });
    StudentChangeOutcome outcome { StudentChangeOutcome::Kind::deleted, id,
        listed != m_loaded.cend() ? listed->name : QString(), std::nullopt };
    try {
        co_await m_repository.deleteStudent(id);
    } catch (...) {
        outcome.error = UserFacingError::current();
    }
    if (!alive)
        co_return;
    if (!outcome.error) {
        m_loaded.removeIf([&](const Student &s) { return s.id == id; });
        emitState(state().copyWith({ .students = m_loaded, .filteredStudents = _applyFilters() }));
        if (m_onDataChanged)
            m_onDataChanged();
    }
    emit changeFinished(outcome);
    // The pointer is tested again because a receiver of the signal may have destroyed the holder.
    // The counts are read after the outcome is reported, so the user does not wait for them.
    if (alive && !outcome.error)
        co_await refreshRosterCounts();
}

QCoro::Task<> StudentsBloc::onShowInvitationCodes(ShowInvitationCodes event)
{
    QPointer<StudentsBloc> alive(this);
    InvitationCodesOutcome outcome { event.studentId, {}, std::nullopt, false };
    try {
        outcome.codes = co_await m_repository.getInvitationCodes(event.studentId);
        // Having no codes is a message but not a failure, so isFailure stays false here; only the
        // catch below sets it.
        if (outcome.codes.isEmpty())
            outcome.message = QStringLiteral("لا توجد أكواد دعوة لهذا الطالب");
    } catch (...) {
        outcome.message = QStringLiteral("خطأ في جلب أكواد الدعوة: ") + UserFacingError::current();
        outcome.isFailure = true;
    }
    // The outcome carries the student's id, so answers to overlapping requests can be told apart.
    if (alive)
        emit invitationCodesRead(outcome);
}
