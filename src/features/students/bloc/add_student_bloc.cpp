/*
 * Takes the student form through its steps: editing, saving, the placement report if there is one,
 * and then closing for an edit, or the new codes and the students' list for an add. A failed save
 * goes back to editing. Each handler copies the current state, changes the copy and emits it, and
 * most check the step first, so an event that comes twice or late does nothing. Loading and saving
 * are coroutines that may resume after the holder is destroyed, so they keep what they need in
 * their own frames and check a QPointer before touching members again.
 */
#include "features/students/bloc/add_student_bloc.h"

#include <QPointer>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"

namespace {

QString rule()
{
    return QStringLiteral("\n") + QString(60, QLatin1Char('=')) + QStringLiteral("\n");
}

// Text of spaces alone counts as none: "   " gives no value, while " Main St " gives "Main St".
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// A read that fails anyway leaves its list empty; the form still opens.
template<typename T> QCoro::Task<T> orEmpty(QCoro::Task<T> read, QString what)
{
    // The exception of a failed read is rethrown at the co_await, so that has to stand inside the
    // try. The task and its label are taken by value, so this coroutine's frame owns them while it
    // waits. Exceptions not derived from std::exception pass through.
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("⚠️ [AddStudent] ") + what + QStringLiteral(": ")
            + QString::fromUtf8(error.what()));
        co_return T {};
    }
}

void printSaveFailure(const QString &text)
{
    Console::print(QStringLiteral("[STUDENT_FLOW] ❌ خطأ في عملية الحفظ: ") + text);
}

// The failure being handled: printed as it is, given back in the program's words.
QString caughtSaveFailure()
{
    // To be called only inside a catch block: elsewhere std::current_exception() is null and there
    // is no failure to describe.
    printSaveFailure(errorText(std::current_exception()));
    return UserFacingError::current();
}

QString placementFailedText(const QString &error)
{
    return AppStrings::of().pick(u"تم حفظ الطالب، لكن تعذّر تسجيله في المواد المختارة: ",
               u"The student was saved, but could not be placed in the chosen subjects: ")
        + error;
}

QString saveFailedText(const QString &error)
{
    return QStringLiteral("خطأ في حفظ البيانات: ") + error;
}

} // namespace

// Whether a student is given here settles add or edit for the holder's whole life. The handlers
// take their events by value, so each coroutine owns its event across its waits and does not
// depend on the sender's copy.
AddStudentBloc::AddStudentBloc(StudentsRepository &students, SubjectsRepository &subjects,
    std::optional<Student> student, QObject *parent)
    : Bloc(AddStudentState {}, parent)
    , m_students(students)
    , m_subjects(subjects)
    , m_student(std::move(student))
{
    on<LoadStudentForm>([this](LoadStudentForm event) { return _onLoad(event); });
    on<ToggleStudentSubject>(
        [this](ToggleStudentSubject event) { return _onToggleSubject(std::move(event)); });
    on<SaveStudentForm>([this](SaveStudentForm event) { return _onSave(std::move(event)); });
    on<PlacementReportClosed>(
        [this](PlacementReportClosed event) { return _onPlacementReportClosed(event); });
    on<InvitationCodesClosed>(
        [this](InvitationCodesClosed event) { return _onInvitationCodesClosed(event); });
}

QCoro::Task<> AddStudentBloc::_onLoad(LoadStudentForm)
{
    // Becomes null when the holder is destroyed. After the first co_await no member may be used
    // until this has been checked.
    QPointer<AddStudentBloc> alive(this);
    // All reads are sent before any answer is awaited.
    QCoro::Task<QList<Subject>> subjectsRead = orEmpty(m_subjects.getSubjects(), QStringLiteral("subjects"));
    QCoro::Task<QList<Student>> studentsRead = orEmpty(m_students.getStudents(), QStringLiteral("students"));
    // Stays empty for an add, as a new student has no subjects to read; ids is then empty too.
    std::optional<QCoro::Task<QStringList>> idsRead;
    if (m_student)
        idsRead.emplace(
            orEmpty(m_students.getStudentSubjectIds(m_student->id), QStringLiteral("subject ids")));
    // The reads are already running, so waiting for them in turn takes about as long as the
    // slowest, not the sum of them all.
    QList<Subject> subjects = co_await std::move(subjectsRead);
    QList<Student> students = co_await std::move(studentsRead);
    QStringList ids;
    if (idsRead)
        ids = co_await std::move(*idsRead);
    if (!alive)
        co_return;
    // Read after the waits and not before, so a subject toggled while the form was loading is
    // kept.
    AddStudentState next = state();
    next.step = AddStudentStep::editing;
    next.subjects = std::move(subjects);
    next.existingStudents = std::move(students);
    next.loadedSubjectIds = ids;
    // Merged without duplicates behind what is already selected: with C selected and A, C loaded,
    // the selection becomes C, A.
    for (const QString &id : std::as_const(ids)) {
        if (!next.selectedSubjectIds.contains(id))
            next.selectedSubjectIds.append(id);
    }
    // A sole subject is chosen in advance when nothing else is. This comes after the merge, so
    // that subjects already stored for the student count as a choice.
    if (next.selectedSubjectIds.isEmpty() && next.subjects.size() == 1)
        next.selectedSubjectIds.append(next.subjects.first().id);
    emitState(std::move(next));
}

// Order is that of choosing: from A, B, toggling A leaves B, and toggling it again gives B, A. A
// toggle during a save changes the state but not that save, which took its own copy of the
// selection at its start.
QCoro::Task<> AddStudentBloc::_onToggleSubject(ToggleStudentSubject event)
{
    AddStudentState next = state();
    if (next.selectedSubjectIds.contains(event.subjectId))
        next.selectedSubjectIds.removeAll(event.subjectId);
    else
        next.selectedSubjectIds.append(event.subjectId);
    emitState(std::move(next));
    // Makes the function a coroutine although it awaits nothing; without it no task would be
    // returned.
    co_return;
}

QCoro::Task<> AddStudentBloc::_onSave(SaveStudentForm event)
{
    // Drops a second save sent while the first is running or its dialogs are open, which would
    // otherwise add the student twice.
    if (state().step != AddStudentStep::editing)
        co_return;
    // Checked before the step changes: on a refusal the form stays in editing and can be corrected
    // and sent again.
    if (const std::optional<QString> refusal
        = event.form.firstRefusal(state().existingStudents, m_student ? m_student->id : QString())) {
        emit notice(*refusal, true);
        co_return;
    }
    QPointer<AddStudentBloc> alive(this);
    // Emitted before the first repository call, so the step check above already holds off further
    // saves when that call goes out.
    AddStudentState saving = state();
    saving.step = AddStudentStep::saving;
    emitState(std::move(saving));
    QCoro::Task<SaveOutcome> save = m_student ? _edit(std::move(event.form)) : _add(std::move(event.form));
    SaveOutcome outcome = co_await std::move(save);
    // Only the telling is skipped when the holder has gone; the save itself has finished by now.
    if (!alive)
        co_return;
    // Must come before the codes are used: a failed add has none, and _afterPlacement relies on
    // them for an add.
    if (outcome.failure) {
        _settleFailure(*outcome.failure);
        co_return;
    }
    // Told without stopping: the student is saved, and the report is empty in this case, so the
    // flow goes on to the codes.
    if (outcome.placementFailure)
        emit notice(placementFailedText(*outcome.placementFailure), true);
    AddStudentState saved = state();
    saved.placementReport = std::move(outcome.report);
    saved.codes = std::move(outcome.codes);
    _settleSaved(std::move(saved));
}

// Leaves the id, student code, subjects, status and creation time alone; those are the business of
// _add and _edit. Required texts are trimmed but stay strings, so an empty one is stored as empty
// and not as none.
void AddStudentBloc::_applyForm(Student &student, const StudentForm &form)
{
    student.name = form.name.trimmed();
    student.phone = form.phone.trimmed();
    student.email = trimmedOrNone(form.email);
    student.address = form.address.trimmed();
    student.stage = form.stage;
    student.parentPhone = form.parentPhone.trimmed();
    student.schoolName = trimmedOrNone(form.schoolName);
    student.academicYear = trimmedOrNone(form.academicYear);
    student.discountType = form.discountType;
    student.discountValue = form.discountAmount();
    student.discountReason = trimmedOrNone(form.discountReason);
}

// Works in two calls, the add and then the placement, with a separate catch for each because they
// mean different things: without the add there is no student, without the placement there is one
// lacking subjects.
QCoro::Task<AddStudentBloc::SaveOutcome> AddStudentBloc::_add(StudentForm form)
{
    // Everything the calls need is in the frame: the holder may be gone when a call comes back,
    // and the placement still follows the add.
    StudentsRepository *students = &m_students;
    Console::print(
        rule() + QStringLiteral("[STUDENT_FLOW] بدء عملية إضافة طالب جديد (handleSave - Add Mode)"));
    Console::print(QStringLiteral("[STUDENT_FLOW] اسم الطالب: ") + form.name.trimmed());
    Console::print(QStringLiteral("[STUDENT_FLOW] رقم الهاتف: ") + form.phone.trimmed());
    Console::print(QStringLiteral("[STUDENT_FLOW] المرحلة: ") + form.stage + rule());
    Student student;
    // Made before any call, so the placement further down can name the student by the same id.
    student.id = Ids::newUuid();
    _applyForm(student, form);
    // One reading of the clock serves both the code and the creation time. The code is its
    // milliseconds since the epoch after "STD": a reading of 1000 gives STD1000.
    const QDateTime now = Clock::instance().now();
    student.studentCode = QStringLiteral("STD") + QString::number(now.toMSecsSinceEpoch());
    // Copied before the first wait, because the state belongs to the holder, which may have
    // changed or gone by the time of the placement.
    const QStringList chosen = state().selectedSubjectIds;
    student.subjectIds = chosen;
    student.status = StudentStatus::active;
    student.createdAt = now;

    // The subjects go in through the placement, which places only the courses new to the student:
    // handed in with the add, they would already be there and nothing be placed.
    Student created = student;
    if (!chosen.isEmpty())
        created.subjectIds.clear();
    SaveOutcome outcome;
    try {
        QCoro::Task<AddedStudent> add = students->addStudent(created);
        const AddedStudent added = co_await std::move(add);
        Console::print(rule() + QStringLiteral("[STUDENT_FLOW] ✅ تمت إضافة الطالب بنجاح!"));
        Console::print(QStringLiteral("[STUDENT_FLOW] النتيجة المرجعة:"));
        Console::print(QStringLiteral("[STUDENT_FLOW]   - student_code: ")
            + added.codes.studentCode.value_or(QString()));
        Console::print(
            QStringLiteral("[STUDENT_FLOW]   - parent_code: ") + added.codes.parentCode.value_or(QString()));
        Console::print(QStringLiteral("[STUDENT_FLOW]   - student_id: ") + added.studentId + rule());
        // Carries the student with the chosen subjects, not the copy sent without them. The two
        // codes are those the add returned; the one generated above stays inside the student.
        outcome.codes
            = NewStudentCodes { student, added.codes.parentCode, added.codes.studentCode, added.offline };
    } catch (...) {
        // Ends here without a placement, as there is no saved student to place.
        outcome.failure = caughtSaveFailure();
        co_return outcome;
    }
    if (!chosen.isEmpty()) {
        try {
            QCoro::Task<PlacementReport> place = students->updateStudentSubjects(student.id, chosen);
            outcome.report = co_await std::move(place);
        } catch (...) {
            // Kept apart from `failure`, so the codes set above survive and can still be shown to
            // the user.
            outcome.placementFailure = caughtSaveFailure();
        }
    }
    co_return outcome;
}

// The members and the state are read before the first wait, while the holder is surely there;
// after it only the frame's own values are used.
QCoro::Task<AddStudentBloc::SaveOutcome> AddStudentBloc::_edit(StudentForm form)
{
    StudentsRepository *students = &m_students;
    Console::print(
        rule() + QStringLiteral("[STUDENT_FLOW] بدء عملية تحديث بيانات الطالب (handleSave - Edit Mode)"));
    Console::print(QStringLiteral("[STUDENT_FLOW] اسم الطالب: ") + form.name.trimmed()
        + QStringLiteral(" (ID: ") + m_student->id + QStringLiteral(")") + rule());
    // A plain copy: an emptied optional field clears the stored value.
    Student edited = *m_student;
    _applyForm(edited, form);
    // Chosen subjects go in through the placement (as for an add), which places only the courses
    // new to the student; none chosen changes no enrolment.
    const QStringList chosen = state().selectedSubjectIds;
    // With A loaded and A, B chosen, the update carries A alone, and the placement, given A and B,
    // finds B to be new. Sending both with the update would leave the placement nothing to do.
    edited.subjectIds = chosen.isEmpty() ? chosen : state().loadedSubjectIds;
    SaveOutcome outcome;
    try {
        // Awaited before the placement is sent, so the two writes for the same student do not
        // overlap.
        QCoro::Task<> update = students->updateStudent(edited);
        co_await std::move(update);
        if (!chosen.isEmpty()) {
            QCoro::Task<PlacementReport> place = students->updateStudentSubjects(edited.id, chosen);
            outcome.report = co_await std::move(place);
        }
    } catch (...) {
        outcome.failure = caughtSaveFailure();
    }
    co_return outcome;
}

// Only the step changes, so the chosen subjects and the loaded lists are still there for another
// try.
void AddStudentBloc::_settleFailure(const QString &error)
{
    emit notice(saveFailedText(error), true);
    AddStudentState editing = state();
    editing.step = AddStudentStep::editing;
    emitState(std::move(editing));
}

// The report is empty when no subject was chosen, when none was new to the student, or when the
// placement of an add failed; there is then nothing to read and that step is skipped.
void AddStudentBloc::_settleSaved(AddStudentState saved)
{
    if (saved.placementReport.isEmpty()) {
        _afterPlacement(std::move(saved));
        return;
    }
    saved.step = AddStudentStep::placementReport;
    emitState(std::move(saved));
}

QCoro::Task<> AddStudentBloc::_onPlacementReportClosed(PlacementReportClosed)
{
    // A close reported twice is ignored; otherwise an edit would be announced again, or the codes
    // step entered again.
    if (state().step == AddStudentStep::placementReport)
        _afterPlacement(state());
    co_return;
}

// Reached either straight from the save or once the report is closed, so `next` has to carry the
// codes of an add through the report step.
void AddStudentBloc::_afterPlacement(AddStudentState next)
{
    if (m_student) {
        // Told before the closing step is emitted, while the form is still there to show it.
        emit notice(QStringLiteral("تم تحديث بيانات الطالب بنجاح ✅"), false);
        next.step = AddStudentStep::closeSaved;
        emitState(std::move(next));
        return;
    }
    // Read without a check: an add gets here only after a save without failure, and such a save
    // has set the codes. The two codes inside may still be missing, hence the fallbacks below.
    const NewStudentCodes &codes = *next.codes;
    // Stands for a missing code in the last two lines printed; the first two leave it blank.
    const QString null = QStringLiteral("null");
    Console::print(QStringLiteral("[STUDENT_UI] جاري عرض ديالوج أكواد الطالب (handleSave)"));
    Console::print(QStringLiteral("[STUDENT_UI]   - student_code: ") + codes.studentCode.value_or(QString()));
    Console::print(QStringLiteral("[STUDENT_UI]   - parent_code: ") + codes.parentCode.value_or(QString()));
    Console::print(QStringLiteral("[INVITATION_CODE] عرض ديالوج أكواد الدعوة للطالب: ") + codes.student.name);
    Console::print(QStringLiteral("[INVITATION_CODE] كود الطالب: ") + codes.studentCode.value_or(null));
    Console::print(QStringLiteral("[INVITATION_CODE] كود ولي الأمر: ") + codes.parentCode.value_or(null));
    next.step = AddStudentStep::invitationCodes;
    emitState(std::move(next));
}

QCoro::Task<> AddStudentBloc::_onInvitationCodesClosed(InvitationCodesClosed)
{
    // Only an add comes to this step, so an edit does not lead to the students' list from here.
    if (state().step == AddStudentStep::invitationCodes) {
        AddStudentState next = state();
        next.step = AddStudentStep::openStudentsList;
        emitState(std::move(next));
    }
    co_return;
}
