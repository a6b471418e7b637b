/*
 * Runs the details screen's requests as coroutines that can be suspended while a repository or
 * reader answers. Lasting results go into the emitted state, while one-off results (a failed
 * export, the subjects to choose from, the outcome of a save) leave as signals. Because the holder
 * may be destroyed during a wait, handlers that wait keep a QPointer to it and test that before
 * touching a member again. A successful save of the subjects queues a new load, so the page shows
 * what the repository then returns.
 */
#include "features/students/bloc/student_details_bloc.h"

#include <QPointer>

#include <QSet>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "features/students/data/student_export_service.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "platform/console.h"
#include "platform/share_service.h"

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

QString subjectsFailedText(const QString &error)
{
    return pick(u"فشل تحديث المواد: ", u"Failed to update the subjects: ") + error;
}

} // namespace

StudentDetailsBloc::StudentDetailsBloc(StudentsRepository &students, SubjectsRepository &subjects,
    AttendanceReader readAttendance, PaymentsReader readPayments, QString studentId, QObject *parent)
    : Bloc(StudentDetailsState {}, parent)
    , m_students(students)
    , m_subjects(subjects)
    , m_readAttendance(std::move(readAttendance))
    , m_readPayments(std::move(readPayments))
    , m_studentId(std::move(studentId))
{
    // The handlers take their events by value, so each coroutine frame owns its event for as long
    // as it is suspended.
    on<LoadStudentDetails>([this](LoadStudentDetails event) { return _onLoad(event); });
    on<ExportStudentProfile>([this](ExportStudentProfile event) { return _onExport(event); });
    on<ManageStudentSubjects>([this](ManageStudentSubjects event) { return _onManageSubjects(event); });
    on<SaveStudentSubjects>([this](SaveStudentSubjects event) { return _onSaveSubjects(std::move(event)); });
}

std::optional<double> StudentDetailsBloc::attendanceRateOf(const QList<AttendanceRecord> &records)
{
    if (records.isEmpty())
        return std::nullopt;
    // Late counts as attended. With 3 present, 1 late and 1 of another status, 4 of 5 gives 80.0;
    // the casts to double keep the division from truncating to 0.
    const auto attended = std::count_if(records.begin(), records.end(), [](const AttendanceRecord &record) {
        return record.status == AttendanceStatus::present || record.status == AttendanceStatus::late;
    });
    return double(attended) / double(records.size()) * 100.0;
}

QCoro::Task<> StudentDetailsBloc::_onLoad(LoadStudentDetails)
{
    const int generation = ++m_loadGeneration;
    // The lambda tests the pointer first: once the holder is gone, reading m_loadGeneration would
    // be invalid, and the short circuit prevents it.
    QPointer<StudentDetailsBloc> alive(this);
    // A load overtaken by a later one (a retry, a saved change) stores nothing more.
    const auto isCurrent = [&alive, this, generation] { return alive && generation == m_loadGeneration; };
    // The steps fill this local copy, which is emitted once at the start and once at the end. If
    // the attendance read throws, the final emit carries the new student and courses, the payments
    // shown before, and the error.
    StudentDetailsState next = state();
    next.isLoading = true;
    next.error.reset();
    emitState(next);
    try {
        Student student = co_await m_students.getStudent(m_studentId);
        if (!isCurrent())
            co_return;
        next.student = std::move(student);
        StudentCourses courses = co_await m_students.getStudentSubjectsWithTeachers(m_studentId);
        if (!isCurrent())
            co_return;
        next.courses = std::move(courses);
        QCoro::Task<QList<AttendanceRecord>> attendanceRead = m_readAttendance(m_studentId);
        QList<AttendanceRecord> records = co_await std::move(attendanceRead);
        if (!isCurrent())
            co_return;
        if (const std::optional<double> rate = attendanceRateOf(records))
            next.attendanceRate = *rate;
        next.attendanceRecords = std::move(records);
        QCoro::Task<QList<Payment>> paymentsRead = m_readPayments(m_studentId);
        QList<Payment> payments = co_await std::move(paymentsRead);
        if (!isCurrent())
            co_return;
        next.payments = std::move(payments);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Logged before the check below, so the failure of an overtaken load still reaches the
        // console although the page never shows it.
        Console::print(QStringLiteral("Error loading student details: ") + errorText(failure));
        if (!isCurrent())
            co_return;
        next.error = pick(u"فشل تحميل بيانات الطالب: ", u"Failed to load the student's data: ")
            + UserFacingError::text(failure);
    }
    next.isLoading = false;
    emitState(std::move(next));
}

QCoro::Task<> StudentDetailsBloc::_onExport(ExportStudentProfile)
{
    // The reference to the state can be held here because this handler does not wait anywhere.
    // Without a loaded student there is nothing to export, and the request ends silently.
    const StudentDetailsState &shown = state();
    if (!shown.student)
        co_return;
    try {
        const QByteArray bytes = StudentExportService::generateStudentProfilePdf(
            *shown.student, shown.courses, shown.attendanceRecords, shown.attendanceRate);
        ShareService::instance().sharePdf(bytes, QStringLiteral("profile_"), shown.student->id);
    } catch (...) {
        emit exportFailed(pick(u"فشل التصدير: ", u"Export failed: ") + UserFacingError::current());
    }
}

QCoro::Task<> StudentDetailsBloc::_onManageSubjects(ManageStudentSubjects)
{
    // A save in progress also blocks the choice, since the enrolled subjects offered as the
    // starting selection are about to change.
    if (m_readingSubjects || state().isSavingSubjects)
        co_return;
    QPointer<StudentDetailsBloc> alive(this);
    m_readingSubjects = true;
    QList<Subject> subjects;
    std::optional<QString> failure;
    try {
        subjects = co_await m_subjects.getSubjects();
    } catch (...) {
        // Without the centre's subjects there is nothing to choose from: say so instead of failing quietly.
        failure = UserFacingError::current();
    }
    if (!alive)
        co_return;
    // Reached after success and failure alike, because the catch above only records the error;
    // leaving the flag set would block later requests.
    m_readingSubjects = false;
    if (failure) {
        emit subjectsNotice(subjectsFailedText(*failure), true);
        co_return;
    }
    // The selection is read after the wait, so a load that finished meanwhile is reflected in it.
    emit subjectChoiceReady(subjects, state().courseIds());
}

QCoro::Task<> StudentDetailsBloc::_onSaveSubjects(SaveStudentSubjects event)
{
    const QStringList enrolled = state().courseIds();
    // Compared as sets, so order and repeats do not matter: choosing B, A while A, B are enrolled
    // saves nothing and sends no notice.
    if (state().isSavingSubjects
        || QSet<QString>(event.subjectIds.begin(), event.subjectIds.end())
            == QSet<QString>(enrolled.begin(), enrolled.end()))
        co_return;
    QPointer<StudentDetailsBloc> alive(this);
    emitChanged([](StudentDetailsState &next) { next.isSavingSubjects = true; });
    std::optional<QString> failure;
    try {
        QCoro::Task<PlacementReport> save = m_students.updateStudentSubjects(m_studentId, event.subjectIds);
        co_await std::move(save);
    } catch (...) {
        failure = UserFacingError::current();
    }
    if (!alive)
        co_return;
    // Cleared before the notice goes out, so whoever receives it finds the holder ready for
    // another save. On failure the courses shown stay as they were.
    emitChanged([](StudentDetailsState &next) { next.isSavingSubjects = false; });
    if (failure) {
        emit subjectsNotice(subjectsFailedText(*failure), true);
        co_return;
    }
    emit subjectsNotice(pick(u"تم تحديث المواد بنجاح", u"Subjects updated"), false);
    // The saved ids alone do not make up the courses shown, so they are read again along with the
    // rest of the page.
    add(LoadStudentDetails {});
}
