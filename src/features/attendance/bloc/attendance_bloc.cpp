/*
 * Takes attendance through state changes: a date and group give the day's sessions, a chosen
 * session gives its students with their saved marks, marks are edited in the state, and a submit
 * writes one record per listed student. A second path loads, corrects and deletes the saved
 * records of a date. Other events can change the state while a handler awaits a read, so such
 * handlers hold a guarded pointer to the bloc and test it afterwards. Loads that belong to one
 * selection also check that it still holds, and m_listing does the same for billing reads.
 */
#include "features/attendance/bloc/attendance_bloc.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <stdexcept>
#include <vector>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/supabase/backend_requests.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/attendance/data/marks_kept_locally_exception.h"
#include "features/attendance/data/student_billing_source.h"
#include "features/groups/data/groups_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/students/data/students_repository.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

const QString separator = QString(63, QChar(0x2550));

// A missing value and an empty string count alike, so either form of an absent grade or group
// takes the same path.
bool isBlank(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

// The students of the session's grade and those without one; the whole roster for a session
// without a grade.
QList<Student> byGradeRule(const ScheduleSession &session, const QList<Student> &roster)
{
    if (isBlank(session.gradeLevel))
        return roster;
    QList<Student> eligible;
    for (const Student &student : roster) {
        if (isBlank(student.gradeLevel) || student.gradeLevel == session.gradeLevel)
            eligible.append(student);
    }
    return eligible;
}

// One student's billing in the group; the clear status when the backend has no row or the read
// fails (told on the console).
QCoro::Task<StudentBillingStatus> billingOf(QString studentId, QString groupId)
{
    // The failure is caught here, per student, so that one failed read does not make
    // _readBilling() lose the answers for all the others.
    try {
        QCoro::Task<std::optional<StudentBillingStatus>> reading
            = StudentBillingSource::statusOf(studentId, groupId);
        const std::optional<StudentBillingStatus> found = co_await std::move(reading);
        co_return found.value_or(StudentBillingStatus {});
    } catch (...) {
        Console::print(QStringLiteral("⚠️ Error loading billing status for student ") + studentId
            + QStringLiteral(": ") + errorText(std::current_exception()));
    }
    co_return StudentBillingStatus {};
}

// The backend refused the marks; this machine keeps them and sends them with the next sync.
QString keptLocallyMessage()
{
    return AppStrings::of().pick(
        u"لم يقبل الخادم الحضور. حُفظ الحضور على هذا الجهاز وسيُرسل عند المزامنة القادمة.",
        u"The server did not accept the attendance. It is kept on this device and will be "
        u"sent at the next sync.");
}

// A check-in time belongs to a student who came.
bool cameIn(AttendanceStatus status)
{
    return status == AttendanceStatus::present || status == AttendanceStatus::late;
}

} // namespace

// Binds each event type to its handler. The handlers take their event by value, so its fields are
// still there after a co_await, when the lambda that passed it on has long returned.
AttendanceBloc::AttendanceBloc(AttendanceRepository &attendance, GroupsRepository &groups,
    ScheduleRepository &schedule, StudentsRepository &students, QObject *parent)
    : Bloc(AttendanceState::initial(), parent)
    , m_attendance(attendance)
    , m_groups(groups)
    , m_schedule(schedule)
    , m_students(students)
{
    on<SetAttendanceContext>([this](SetAttendanceContext event) { return _onSetContext(std::move(event)); });
    on<SelectSession>([this](SelectSession event) { return _onSelectSession(std::move(event)); });
    on<UpdateStudentStatus>(
        [this](UpdateStudentStatus event) { return _onUpdateStudentStatus(std::move(event)); });
    on<MarkAllStudents>([this](MarkAllStudents event) { return _onMarkAll(std::move(event)); });
    on<MarkRemainingStudents>(
        [this](MarkRemainingStudents event) { return _onMarkRemaining(std::move(event)); });
    on<ClearAllMarks>([this](ClearAllMarks event) { return _onClearAllMarks(event); });
    on<MarkPresentChecked>([this](MarkPresentChecked event) { return _onMarkPresentChecked(event); });
    // One at a time: a second submit reuses the ids the first one saved.
    on<SubmitAttendance>(
        [this](SubmitAttendance event) { return _onSubmit(event); }, EventPolicy::Sequential);
    on<LoadAttendance>([this](LoadAttendance event) { return _onLoadAttendance(event); });
    on<LoadAttendanceByDate>(
        [this](LoadAttendanceByDate event) { return _onLoadAttendanceByDate(std::move(event)); });
    on<ChangeSelectedDate>(
        [this](ChangeSelectedDate event) { return _onChangeSelectedDate(std::move(event)); });
    on<DeleteAttendanceRecord>(
        [this](DeleteAttendanceRecord event) { return _onDeleteAttendance(std::move(event)); });
    on<UpdateSavedAttendanceRecord>(
        [this](UpdateSavedAttendanceRecord event) { return _onUpdateSavedRecord(std::move(event)); });
    on<ResetAttendance>([this](ResetAttendance) -> QCoro::Task<> {
        emitState(AttendanceState::initial());
        co_return;
    });
}

// Turns Qt's Monday = 1 to Sunday = 7 into a week that starts with Saturday = 0. Saturday: (6 % 7
// + 1) % 7 = 0; Sunday: (7 % 7 + 1) % 7 = 1; Friday: (5 % 7 + 1) % 7 = 6. _onSetContext() compares
// the result with the sessions' dayOfWeek, so both must count the same way.
int AttendanceBloc::dayIndexOf(const QDateTime &date)
{
    return ((date.date().dayOfWeek() % 7) + 1) % 7;
}

// Tells whether an awaited answer still belongs to the current selection. The date is compared
// too, because the id alone would also match the same session opened for another day.
bool AttendanceBloc::_isStillSelected(const QString &sessionId, const QDateTime &date) const
{
    return state().selectedSession && state().selectedSession->id == sessionId
        && state().selectedDate == date;
}

// Drops the earlier session and marks at once, then reads all sessions and keeps those that fall
// on the date's weekday, are not cancelled and belong to the event's group. A blank group lets the
// sessions of every group through. If exactly one is left, it is selected without waiting for the
// user.
QCoro::Task<> AttendanceBloc::_onSetContext(SetAttendanceContext event)
{
    QPointer<StateHolderBase> alive(this);
    Console::print(separator);
    Console::print(QStringLiteral("🎯 [AttendanceBloc] _onSetContext STARTED (subject: ")
        + event.subjectId.value_or(QStringLiteral("none")) + QLatin1Char(')'));
    AttendanceState next = state();
    next.step = AttendanceStep::selectingContext;
    next.selectedDate = event.date;
    if (event.groupId)
        next.selectedGroupId = event.groupId;
    next.attendanceMap.clear();
    next.selectedSession.reset();
    next.errorMessage.reset();
    // The billing read for the earlier list is of no use any more; no session, so none starts.
    emitState(_withBillingRead(next));
    try {
        const QList<ScheduleSession> sessions = co_await m_schedule.getSessions();
        // The date may have changed during the read; sessions filtered for the old day would then
        // appear under the new one.
        if (!alive || state().selectedDate != event.date)
            co_return;
        const int dayIndex = dayIndexOf(event.date);
        Console::print(QStringLiteral("   📅 Sessions: %1, day index: %2").arg(sessions.size()).arg(dayIndex));
        QList<ScheduleSession> kept;
        for (const ScheduleSession &session : sessions) {
            if (session.dayOfWeek != dayIndex || session.status == SessionStatus::cancelled)
                continue;
            if (!isBlank(event.groupId) && session.groupId != event.groupId)
                continue;
            kept.append(session);
        }
        emitState(state().copyWith({ .availableSessions = kept }));
        // Queued after the list is emitted, so the single session takes the same way through
        // _onSelectSession() as one picked by hand.
        if (kept.size() == 1)
            add(SelectSession { kept.first() });
        else if (kept.isEmpty())
            Console::print(QStringLiteral("⚠️ [AttendanceBloc] NO SESSIONS found for today!"));
        Console::print(QStringLiteral("✅ [AttendanceBloc] _onSetContext COMPLETED"));
        Console::print(separator);
    } catch (...) {
        if (alive)
            emitState(state().copyWith(
                { .errorMessage = QStringLiteral("Error loading sessions: ") + UserFacingError::current() }));
    }
}

// Decides who belongs in the session, from the exact rule to the loosest: the session's group id,
// then a group with the session's name, then the grade alone. Once a group id is known, its
// enrollments decide and the grade no longer counts. The result keeps the roster's order. A failed
// read is thrown on, so that _onSelectSession() shows an error and not a guessed list.
QCoro::Task<QList<Student>> AttendanceBloc::_eligibleStudents(ScheduleSession session, QList<Student> roster)
{
    if (isBlank(session.groupId) && isBlank(session.groupName)) {
        Console::print(QStringLiteral("⚠️ [AttendanceBloc] No groupName, falling back to grade level"));
        co_return byGradeRule(session, roster);
    }
    // The bloc may be gone when a read answers: its repositories are not touched then.
    QPointer<StateHolderBase> alive(this);
    std::optional<QString> groupId;
    try {
        GroupFilters filters;
        filters.gradeLevel = isBlank(session.gradeLevel) ? std::nullopt : session.gradeLevel;
        const QList<Group> groups = co_await m_groups.getGroups(filters);
        // This empty list is not shown: _onSelectSession() finds the bloc gone as well and stops.
        if (!alive)
            co_return QList<Student> {};
        Console::print(QStringLiteral("   👥 Groups: %1").arg(groups.size()));
        for (const Group &group : groups) {
            if (!isBlank(session.groupId) && group.id == session.groupId) {
                groupId = group.id;
                break;
            }
        }
        // Does its work only when the id matched no group. The test at the top also ends the loop
        // after the first hit, so of two groups with the same name the earlier one in the list is
        // taken.
        for (const Group &group : groups) {
            if (groupId || isBlank(session.groupName))
                break;
            if (group.groupName == session.groupName)
                groupId = group.id;
        }
        // Memberships are kept by group id even when the group list lacks the group.
        if (!groupId && !isBlank(session.groupId))
            groupId = session.groupId;
        if (!groupId) {
            Console::print(QStringLiteral(
                "⚠️ [AttendanceBloc] No matching group found, falling back to grade level"));
            co_return byGradeRule(session, roster);
        }
        // No member is used after this read, so the bloc is not tested again here; the caller does
        // that before it touches the state.
        const QList<StudentGroupEnrollment> enrollments = co_await m_groups.getGroupEnrollments(*groupId);
        Console::print(QStringLiteral("   📋 Enrollments: %1").arg(enrollments.size()));
        // The set takes in repeated enrollments of one student. If it stays empty, so does the
        // result: a group without members does not fall back to the grade rule.
        QSet<QString> members;
        for (const StudentGroupEnrollment &enrollment : enrollments)
            members.insert(enrollment.studentId);
        QList<Student> eligible;
        for (const Student &student : std::as_const(roster)) {
            if (members.contains(student.id))
                eligible.append(student);
        }
        co_return eligible;
    } catch (...) {
        Console::print(QStringLiteral("❌ [AttendanceBloc] Error fetching group data: ") + currentError());
        throw;
    }
}

// Reads the roster, the eligible students and the day's saved records one after the other, then
// shows them in a single change to the marking step. Session and date are copied first and
// compared after each wait, so the answer or the error of an abandoned choice is dropped.
QCoro::Task<> AttendanceBloc::_onSelectSession(SelectSession event)
{
    QPointer<StateHolderBase> alive(this);
    const ScheduleSession session = event.session;
    const QDateTime date = state().selectedDate;
    Console::print(separator);
    Console::print(
        QStringLiteral("🎯 [AttendanceBloc] _onSelectSession STARTED (") + session.id + QLatin1Char(')'));
    // Must come before the first wait: _isStillSelected() compares with the state, and without the
    // session in it this load would drop its own answer.
    emitState(state().copyWith({ .step = AttendanceStep::selectingSession, .selectedSession = session }));
    try {
        const QList<Student> roster = co_await m_students.getStudents();
        if (!alive || !_isStillSelected(session.id, date))
            co_return;
        Console::print(QStringLiteral("   👤 Roster: %1").arg(roster.size()));
        const QList<Student> eligible = co_await _eligibleStudents(session, roster);
        if (!alive || !_isStillSelected(session.id, date))
            co_return;
        const QList<AttendanceRecord> saved = co_await m_attendance.getAttendanceByDate(date);
        if (!alive || !_isStillSelected(session.id, date))
            co_return;
        Console::print(QStringLiteral("   📝 Saved records: %1").arg(saved.size()));
        // Only students with a saved record enter the map; a missing entry means not marked yet,
        // which is what the handlers for the remaining students go by. The first matching record
        // wins, the same rule by which _onSubmit() picks the id to keep.
        QMap<QString, AttendanceStatus> marks;
        for (const Student &student : eligible) {
            for (const AttendanceRecord &record : saved) {
                if (record.studentId == student.id && record.sessionId == session.id) {
                    marks.insert(student.id, record.status);
                    break;
                }
            }
        }
        emitState(_withBillingRead(state().copyWith(
            { .step = AttendanceStep::marking, .students = eligible, .attendanceMap = marks })));
        // The list is already on show, and the billing read is started without being awaited, so
        // marking need not wait for it. _withBillingRead() fills billingLoading only when the
        // session has a group id, which is what makes the dereference valid.
        if (!state().billingLoading.isEmpty())
            Async::start(_readBilling(m_listing, *session.groupId, state().billingLoading.values()));
        Console::print(QStringLiteral("✅ [AttendanceBloc] _onSelectSession COMPLETED"));
        Console::print(separator);
    } catch (...) {
        if (!alive || !_isStillSelected(session.id, date))
            co_return;
        // No list rather than a wrong one: students outside the group must not be saved absent.
        emitState(state().copyWith({ .students = QList<Student> {},
            .attendanceMap = QMap<QString, AttendanceStatus> {},
            .errorMessage = QStringLiteral("Error loading students: ") + UserFacingError::current() }));
    }
}

// Prepares a state for a new list. Raising m_listing makes a _readBilling() that is still running
// discard its answer, and each listed student is noted as loading if the session has a group. The
// state is only returned: the caller emits it and starts the read.
AttendanceState AttendanceBloc::_withBillingRead(AttendanceState listed)
{
    ++m_listing;
    listed.billing.clear();
    listed.billingLoading.clear();
    if (listed.selectedSession && !isBlank(listed.selectedSession->groupId)) {
        for (const Student &student : std::as_const(listed.students))
            listed.billingLoading.insert(student.id);
    }
    return listed;
}

// Reads the billing of the whole list and adds it to the state in one change, not one per student.
// The listing argument is the value of m_listing at the start; if the member has moved on after
// the waits, the answers belong to an earlier list.
QCoro::Task<> AttendanceBloc::_readBilling(quint64 listing, QString groupId, QStringList studentIds)
{
    QPointer<StateHolderBase> alive(this);
    // Every read starts here, before the first is awaited.
    std::vector<QCoro::Task<StudentBillingStatus>> reads;
    reads.reserve(studentIds.size());
    for (const QString &studentId : std::as_const(studentIds))
        reads.push_back(billingOf(studentId, groupId));
    QHash<QString, StudentBillingStatus> found;
    for (qsizetype i = 0; i < studentIds.size(); ++i) {
        // Task and id share the index. Waiting in list order does not run the reads one by one,
        // since all of them are already under way.
        const StudentBillingStatus status = co_await std::move(reads[std::size_t(i)]);
        found.insert(studentIds.at(i), status);
    }
    if (!alive || listing != m_listing)
        co_return;
    // The state is fetched only now, after the waits, so marks set in the meantime survive; just
    // the billing fields change.
    AttendanceState next = state();
    next.billing.insert(found);
    for (const QString &studentId : std::as_const(studentIds))
        next.billingLoading.remove(studentId);
    emitState(next);
}

// Marks students present after a fresh billing check and passes over the blocked ones. With
// waitingOnly it reaches only those without a mark, otherwise the whole list. The ids are
// collected from the state before the read, but the marks go into the state found after it.
QCoro::Task<> AttendanceBloc::_onMarkPresentChecked(MarkPresentChecked event)
{
    QPointer<StateHolderBase> alive(this);
    const AttendanceState before = state();
    if (!before.selectedSession)
        co_return;
    const std::optional<QString> groupId = before.selectedSession->groupId;
    QStringList reached;
    for (const Student &student : before.students) {
        if (!event.waitingOnly || !before.attendanceMap.contains(student.id))
            reached.append(student.id);
    }
    // Stays empty when the session has no group, when nobody is reached or when the read fails;
    // then no student is held back.
    QSet<QString> blocked;
    if (!isBlank(groupId) && !reached.isEmpty()) {
        try {
            QCoro::Task<QHash<QString, StudentBillingStatus>> reading
                = StudentBillingSource::statusesOf(*groupId, reached);
            const QHash<QString, StudentBillingStatus> statuses = co_await std::move(reading);
            for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
                if (it->isBlocked())
                    blocked.insert(it.key());
            }
        } catch (...) {
            // As for one student: a read that fails lets the students be marked.
            Console::print(QStringLiteral("⚠️ Error loading billing status for group ") + *groupId
                + QStringLiteral(": ") + errorText(std::current_exception()));
        }
    }
    if (!alive)
        co_return;
    // Another session or day was chosen meanwhile: the marks were meant for the old list.
    const AttendanceState &now = state();
    if (!now.selectedSession || now.selectedSession->id != before.selectedSession->id
        || now.selectedDate != before.selectedDate || now.step != AttendanceStep::marking)
        co_return;
    AttendanceState next = now;
    // The waitingOnly test is repeated on the current map, so a mark set by hand during the read
    // is not overwritten. A blocked student is skipped, not cleared: an earlier mark stays.
    for (const Student &student : now.students) {
        if (blocked.contains(student.id) || (event.waitingOnly && next.attendanceMap.contains(student.id)))
            continue;
        next.attendanceMap.insert(student.id, AttendanceStatus::present);
    }
    next.blockedLeftWaiting = int(blocked.size());
    // Goes up on every completed run, so two runs that end with the same marks still differ in
    // this number.
    ++next.bulkPresentMarks;
    emitState(next);
}

// Sets or replaces one mark in the state only; it reaches the repository with _onSubmit(). That
// handler walks the student list, so a mark for an id outside the list is not saved.
QCoro::Task<> AttendanceBloc::_onUpdateStudentStatus(UpdateStudentStatus event)
{
    QMap<QString, AttendanceStatus> marks = state().attendanceMap;
    marks.insert(event.studentId, event.status);
    emitState(state().copyWith({ .attendanceMap = marks }));
    co_return;
}

// Overwrites marks that are already set. Students in event.keep are left as they are, marked or
// not.
QCoro::Task<> AttendanceBloc::_onMarkAll(MarkAllStudents event)
{
    QMap<QString, AttendanceStatus> marks = state().attendanceMap;
    for (const Student &student : state().students) {
        if (!event.keep.contains(student.id))
            marks.insert(student.id, event.status);
    }
    emitState(state().copyWith({ .attendanceMap = marks }));
    co_return;
}

// Fills only the gaps. With A marked late, B unmarked, C unmarked but in event.keep, and the
// status present, only B changes.
QCoro::Task<> AttendanceBloc::_onMarkRemaining(MarkRemainingStudents event)
{
    QMap<QString, AttendanceStatus> marks = state().attendanceMap;
    for (const Student &student : state().students) {
        if (!marks.contains(student.id) && !event.keep.contains(student.id))
            marks.insert(student.id, event.status);
    }
    emitState(state().copyWith({ .attendanceMap = marks }));
    co_return;
}

// An empty map means that nobody is marked yet, not that all are absent. Records already saved are
// not touched.
QCoro::Task<> AttendanceBloc::_onClearAllMarks(ClearAllMarks)
{
    emitState(state().copyWith({ .attendanceMap = QMap<QString, AttendanceStatus> {} }));
    co_return;
}

// Saves one record for each listed student. Session, date, students and marks are copied before
// the first wait, so the records show the list as it stood at the submit, whatever is changed
// while the save runs. Both failure paths go back to the marking step and leave the marks in the
// state, so the user can submit again.
QCoro::Task<> AttendanceBloc::_onSubmit(SubmitAttendance)
{
    QPointer<StateHolderBase> alive(this);
    if (!state().selectedSession) {
        Console::print(QStringLiteral("❌ [AttendanceBloc] No session selected, aborting"));
        co_return;
    }
    const ScheduleSession session = *state().selectedSession;
    const QDateTime date = state().selectedDate;
    const QList<Student> students = state().students;
    const QMap<QString, AttendanceStatus> marks = state().attendanceMap;
    emitState(state().copyWith({ .step = AttendanceStep::submitting }));
    try {
        // A student already saved for this slot and day keeps the record: saving again updates it.
        QHash<QString, QString> savedIds;
        // The day's records cover other sessions too, hence the test on the session. If a student
        // has two records for this one, the first gives the id.
        for (const AttendanceRecord &record : co_await m_attendance.getAttendanceByDate(date)) {
            if (record.sessionId == session.id && !savedIds.contains(record.studentId))
                savedIds.insert(record.studentId, record.id);
        }
        if (!alive)
            co_return;
        // Taken once, so all who came get the same check-in time from one submit.
        const QDateTime now = Clock::instance().now();
        QList<AttendanceRecord> records;
        for (const Student &student : students) {
            AttendanceRecord record;
            record.id = savedIds.value(student.id);
            record.studentId = student.id;
            record.studentName = student.name;
            record.sessionId = session.id;
            record.date = date;
            // A student nobody marked is saved as absent. With A marked present and B unmarked, A
            // is written as present with a check-in time and B as absent without one.
            record.status = marks.value(student.id, AttendanceStatus::absent);
            if (cameIn(record.status))
                record.checkInTime = now;
            records.append(record);
        }
        co_await m_attendance.addBulkAttendance(records);
        if (alive)
            emitState(state().copyWith({ .step = AttendanceStep::success }));
    } catch (const MarksKeptLocallyException &) {
        // Handled ahead of the general case because the marks are not lost: the user is told that
        // they are kept, not that saving failed.
        if (alive)
            emitState(
                state().copyWith({ .step = AttendanceStep::marking, .errorMessage = keptLocallyMessage() }));
    } catch (...) {
        if (alive)
            emitState(state().copyWith({ .step = AttendanceStep::marking,
                .errorMessage = QStringLiteral("Failed to save: ") + UserFacingError::current() }));
    }
}

// Queues a load of the date already selected, so a reload and a change of date share
// _onLoadAttendanceByDate().
QCoro::Task<> AttendanceBloc::_onLoadAttendance(LoadAttendance)
{
    add(LoadAttendanceByDate { state().selectedDate });
    co_return;
}

// The date is not set here; it enters the state when the queued event is handled.
QCoro::Task<> AttendanceBloc::_onChangeSelectedDate(ChangeSelectedDate event)
{
    add(LoadAttendanceByDate { event.date });
    co_return;
}

// Loads the records of a date, then its stats, and puts both into the state in one change, so list
// and figures do not appear apart. If either read fails, neither is stored and the status turns to
// failure.
QCoro::Task<> AttendanceBloc::_onLoadAttendanceByDate(LoadAttendanceByDate event)
{
    QPointer<StateHolderBase> alive(this);
    // The date changes before the reads begin. This also makes an _onSelectSession() still running
    // for another day drop its answer.
    emitState(state().copyWith({ .status = AttendanceLoadingStatus::loading, .selectedDate = event.date }));
    try {
        const QList<AttendanceRecord> records = co_await m_attendance.getAttendanceByDate(event.date);
        if (!alive)
            co_return;
        const AttendanceStats stats = co_await m_attendance.getAttendanceStats(event.date);
        if (!alive)
            co_return;
        emitState(state().copyWith(
            { .status = AttendanceLoadingStatus::success, .records = records, .stats = stats }));
    } catch (...) {
        if (alive)
            emitState(state().copyWith(
                { .status = AttendanceLoadingStatus::failure, .errorMessage = UserFacingError::current() }));
    }
}

void AttendanceBloc::_forgetError()
{
    // A correction that fails the same way as the last one must still be reported as new.
    if (!state().errorMessage)
        return;
    AttendanceState next = state();
    next.errorMessage.reset();
    emitState(next);
}

// Changes the status of one loaded record, then reloads the date, so that records and stats are
// read anew and not patched here. The record has to be in the loaded list; if it is not, the throw
// below ends in the same kind of message as a failed update.
QCoro::Task<> AttendanceBloc::_onUpdateSavedRecord(UpdateSavedAttendanceRecord event)
{
    QPointer<StateHolderBase> alive(this);
    _forgetError();
    try {
        const QList<AttendanceRecord> &records = state().records;
        const auto found = std::find_if(records.cbegin(), records.cend(),
            [&](const AttendanceRecord &record) { return record.id == event.recordId; });
        if (found == records.cend())
            throw std::runtime_error("Record not found");
        // The iterator points into the state, which another event may replace during a wait, so
        // the record is copied before the update is awaited.
        AttendanceRecord changed = found->copyWith({ .status = event.status });
        // A status other than present or late loses the check-in time. A change to present or late
        // keeps the time the record has and does not fill in a missing one.
        if (!cameIn(changed.status))
            changed.checkInTime.reset();
        co_await m_attendance.updateAttendance(changed);
        if (alive)
            add(LoadAttendanceByDate { state().selectedDate });
    } catch (...) {
        if (alive)
            emitState(state().copyWith(
                { .errorMessage = QStringLiteral("Failed to update: ") + UserFacingError::current() }));
    }
}

// Deletes by id without looking the record up in the loaded list, then reloads the date so that
// the stats follow. On failure the shown records stay and only the message is set.
QCoro::Task<> AttendanceBloc::_onDeleteAttendance(DeleteAttendanceRecord event)
{
    QPointer<StateHolderBase> alive(this);
    _forgetError();
    try {
        co_await m_attendance.deleteAttendance(event.recordId);
        if (alive)
            add(LoadAttendanceByDate { state().selectedDate });
    } catch (...) {
        if (alive)
            emitState(state().copyWith(
                { .errorMessage = QStringLiteral("Failed to delete: ") + UserFacingError::current() }));
    }
}
