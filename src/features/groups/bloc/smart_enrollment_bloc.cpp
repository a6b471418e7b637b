/*
 * Loads the students who can join one group, passes search and selection events on to the state's
 * own methods, and enrols the selection. Each load takes its filter and search text from the
 * state, so handlers change the state first and load afterwards. Loads may overlap, and
 * m_loadGeneration lets only the newest one fill the list. An enrolment reports its result first,
 * then either finishes the state or starts another load for those left over.
 */
#include "features/groups/bloc/smart_enrollment_bloc.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/utils/enum_names.h"
#include "features/groups/data/groups_repository.h"
#include "platform/console.h"

namespace {

const QString tag = QStringLiteral("[SmartEnrollmentDialog] ");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Failures of C++ code carry no trace; the console line says so rather than staying silent.
void printFailure(const QString &headline, const QString &error)
{
    Console::print(headline + error);
    Console::print(QStringLiteral("   Stack trace: (not recorded)"));
}

} // namespace

SmartEnrollmentBloc::SmartEnrollmentBloc(Group group, GroupsRepository &groups, QObject *parent)
    : Bloc(SmartEnrollmentState {}, parent)
    , m_group(std::move(group))
    , m_groups(groups)
{
    on<StartSmartEnrollment>([this](StartSmartEnrollment event) -> QCoro::Task<> {
        start(event.isIndependentTeacher);
        co_return;
    });
    on<SearchCandidates>([this](SearchCandidates event) -> QCoro::Task<> {
        emitChanged([&event](SmartEnrollmentState &next) { next._onSearchChanged(event.text); });
        co_return;
    });
    on<ToggleCandidate>([this](ToggleCandidate event) -> QCoro::Task<> {
        emitChanged([&event](SmartEnrollmentState &next) { next._toggleSelection(event.studentId); });
        co_return;
    });
    on<SelectAllCandidates>([this](SelectAllCandidates) -> QCoro::Task<> {
        emitChanged([](SmartEnrollmentState &next) { next._selectAll(); });
        co_return;
    });
    on<ClearCandidateSelection>([this](ClearCandidateSelection) -> QCoro::Task<> {
        emitChanged([](SmartEnrollmentState &next) { next._clearSelection(); });
        co_return;
    });
    on<ToggleAllCandidates>([this](ToggleAllCandidates) -> QCoro::Task<> {
        emitChanged([](SmartEnrollmentState &next) {
            // Flipped before loadStudents runs, as that reads the filter type from the state. The
            // selection goes too, since the other list need not hold the chosen students.
            next._showAllStudents = !next._showAllStudents;
            next._clearSelection();
        });
        // Hands back the load's own task, so the event lasts until the load has ended.
        return loadStudents();
    });
    on<EnrollSelectedCandidates>([this](EnrollSelectedCandidates) { return enrollSelected(); });
}

void SmartEnrollmentBloc::start(bool isIndependentTeacher)
{
    Console::print(QStringLiteral("🔍 ") + tag + QStringLiteral("initState called"));
    Console::print(QStringLiteral("   - Group ID: ") + m_group.id);
    Console::print(QStringLiteral("   - Group Name: ") + m_group.groupName);
    Console::print(
        QStringLiteral("   - Group Stage: ") + m_group.gradeLevel.value_or(QStringLiteral("null")));
    Console::print(QStringLiteral("   - Group Course ID: ") + m_group.courseId);
    Console::print(QStringLiteral("   - Group Center ID: ") + m_group.centerId);
    Console::print(QStringLiteral("   - isIndependentTeacher: ") + flagText(isIndependentTeacher));
    // The first load depends on this flag, so it must be stored before loadStudents is started
    // below.
    emitChanged(
        [isIndependentTeacher](SmartEnrollmentState &next) { next._showAllStudents = isIndependentTeacher; });
    Console::print(
        QStringLiteral("   - _showAllStudents initial value: ") + flagText(state()._showAllStudents));
    Async::start(loadStudents());
}

QCoro::Task<> SmartEnrollmentBloc::loadStudents()
{
    const QPointer<SmartEnrollmentBloc> alive(this);
    // The wider fetch may start after the bloc is gone, so the code after the first co_await uses
    // this local reference instead of the member.
    GroupsRepository &groups = m_groups;
    // If loads 2 and 3 are both under way, load 2 finds 2 != 3 when it ends and changes nothing,
    // whichever answer comes first.
    const quint64 generation = ++m_loadGeneration;
    emitChanged([](SmartEnrollmentState &next) { next._isLoading = true; });

    // A snapshot of group, filter and search text; text typed after this point does not change the
    // running load.
    CandidateSearch search { .groupId = m_group.id,
        .filterType = state().filterType(),
        .filterByStage = m_group.gradeLevel,
        .filterByCourse = m_group.courseId,
        .searchQuery = state()._searchText };
    Console::print(QStringLiteral("🔍 ") + tag + QStringLiteral("Calling getAvailableStudentsForGroup"));
    Console::print(QStringLiteral("   - filterType: ") + enumText(search.filterType));
    Console::print(QStringLiteral("   - searchQuery: ") + quoted(search.searchQuery));
    std::optional<QString> failure;
    QList<SmartStudentOption> students;
    bool widened = false;
    try {
        QCoro::Task<QList<SmartStudentOption>> first = groups.getAvailableStudentsForGroup(search);
        students = co_await std::move(first);
        Console::print(QStringLiteral("🔍 ") + tag
            + QStringLiteral("Initial fetch returned %1 students").arg(students.size()));
        // The fallback runs at most once, and only if the first search was narrower: an empty
        // answer for `all` is final. If the narrow search gives 0 students and the wide one 12,
        // those 12 are shown and the state switches to all students.
        if (students.isEmpty() && search.filterType != StudentFilterType::all) {
            Console::print(QStringLiteral("🔍 ") + tag
                + QStringLiteral("0 students returned with sameCourse filter. Triggering fallback to "
                                 "StudentFilterType.all..."));
            // Noted in a local rather than in the state, so that an overtaken load cannot flip
            // _showAllStudents. It stays true if the wider fetch then fails.
            widened = true;
            search.filterType = StudentFilterType::all;
            QCoro::Task<QList<SmartStudentOption>> wider = groups.getAvailableStudentsForGroup(search);
            students = co_await std::move(wider);
            Console::print(QStringLiteral("🔍 ") + tag
                + QStringLiteral("Fallback fetch returned %1 students").arg(students.size()));
        }
    } catch (...) {
        printFailure(QStringLiteral("❌ ") + tag + QStringLiteral("Error loading students: "),
            errorText(std::current_exception()));
        failure = UserFacingError::current();
    }
    // A closed dialog, or a newer load under way, leaves this answer unused.
    if (!alive || generation != m_loadGeneration)
        co_return;
    // Counted before the list is moved into the state, because a moved-from list no longer tells
    // its size.
    const qsizetype count = students.size();
    // The loading flag falls on success and failure alike, since no newer load is left to clear
    // it.
    emitChanged([&](SmartEnrollmentState &next) {
        next._isLoading = false;
        if (widened)
            next._showAllStudents = true;
        // A failed load leaves the list with what the last load gave.
        if (!failure)
            next.takeLoad(std::move(students));
    });
    if (failure) {
        emit notice(SmartEnrollmentNotice::loadFailed, QStringLiteral("فشل تحميل الطلاب: ") + *failure);
        co_return;
    }
    Console::print(QStringLiteral("✅ ") + tag + QStringLiteral("State updated with %1 students").arg(count));
}

QCoro::Task<> SmartEnrollmentBloc::enrollSelected()
{
    // The state decides whether an enrolment may start; if not, the event ends without a message.
    if (!state().canEnroll())
        co_return;
    const QPointer<SmartEnrollmentBloc> alive(this);
    emitChanged([](SmartEnrollmentState &next) { next._isEnrolling = true; });

    // Stays unset when the enrolment throws, which is how the code after the catch tells a failure
    // from an answer.
    std::optional<SmartEnrollmentResult> result;
    QString failure;
    try {
        QCoro::Task<SmartEnrollmentResult> enrolment
            = m_groups.bulkEnrollStudents(m_group.id, state()._selectedStudentIds);
        result = co_await std::move(enrolment);
    } catch (...) {
        failure = UserFacingError::current();
    }
    if (!alive)
        co_return;
    if (!result) {
        // The selection stays for another try.
        emitChanged([](SmartEnrollmentState &next) { next._isEnrolling = false; });
        emit notice(SmartEnrollmentNotice::enrollFailed, QStringLiteral("حدث خطأ: ") + failure);
        co_return;
    }
    // With 5 of 5 taken the first message is sent; with 3 taken and 2 failed it is the second,
    // reading 3 of 5. An answer with no success also takes the second branch, even when nothing
    // failed.
    if (result->failedCount == 0 && result->successCount >= 1)
        emit notice(SmartEnrollmentNotice::allEnrolled,
            QStringLiteral("تم تسجيل %1 طالب بنجاح! ✅").arg(result->successCount));
    else
        emit notice(SmartEnrollmentNotice::partlyEnrolled,
            QStringLiteral("تم تسجيل %1 من %2").arg(result->successCount).arg(result->total));
    // Nobody was enrolled, so `enrolled` is not sent, the selection stays and the candidates are
    // not read again.
    if (result->successCount == 0) {
        emitChanged([](SmartEnrollmentState &next) { next._isEnrolling = false; });
        co_return;
    }
    // A directly connected slot runs inside this emit and may delete the bloc, so `alive` is
    // tested again before the state is changed.
    emit enrolled();
    if (!alive)
        co_return;
    // With 3 taken and 2 failed this is false: the state is not finished, the selection is emptied
    // and the list is read again.
    const bool everyone = result->failedCount == 0;
    emitChanged([everyone](SmartEnrollmentState &next) {
        next._isEnrolling = false;
        next.finished = everyone;
        // The enrolled students drop out of the list that is read again.
        if (!everyone)
            next._clearSelection();
    });
    // Started after the selection was cleared and not awaited, so the enrolment event ends while
    // the list is still being read.
    if (!everyone)
        Async::start(loadStudents());
}
