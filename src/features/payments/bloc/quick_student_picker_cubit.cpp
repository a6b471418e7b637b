/*
 * Reads one page of students, drops those who already paid and keeps two lists in the state: the
 * whole offer and the part listed now. load() fills both after its await, while search() stores
 * the text and filters the offer already there. Either may finish first: a search during the load
 * filters an empty offer, and load() then applies the stored text.
 */
#include "features/payments/bloc/quick_student_picker_cubit.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "features/students/data/students_repository.h"

QuickStudentPickerCubit::QuickStudentPickerCubit(StudentsRepository &students,
    std::optional<QString> gradeLevel, QSet<QString> paidStudentIds, QObject *parent)
    : Cubit(QuickStudentPickerState {}, parent)
    , m_students(students)
    , m_gradeLevel(std::move(gradeLevel))
    , m_paidStudentIds(std::move(paidStudentIds))
{
}

QCoro::Task<> QuickStudentPickerCubit::load()
{
    const QPointer<QuickStudentPickerCubit> alive(this);
    QList<Student> students;
    try {
        students = co_await m_students.getStudents(
            StudentsQuery { .limit = studentLimit, .searchQuery = QString() });
    } catch (...) {
        const QString message = UserFacingError::current();
        if (alive) {
            emitChanged([&message](QuickStudentPickerState &state) {
                state.isLoading = false;
                state.errorMessage = message;
            });
        }
        co_return;
    }
    // The picker may have been closed during the await; past this point m_paidStudentIds and the
    // state are used, so a destroyed holder must leave here.
    if (!alive)
        co_return;
    // The backend's first page holds 1000; the local fall-backs may hold more, never offered.
    if (students.size() > studentLimit)
        students.resize(studentLimit);
    // Runs after the cut and nothing refills the list: 1000 read with 40 of them paid leaves 960
    // on offer.
    students.removeIf([this](const Student &student) { return m_paidStudentIds.contains(student.id); });
    emitChanged([&](QuickStudentPickerState &state) {
        state.isLoading = false;
        state.errorMessage.reset();
        state.allStudents = students;
        // Text typed and emptied again before the load ends counts as untouched, so opening() with
        // its fall-back applies.
        state.filteredStudents
            = state.searchText.isEmpty() ? opening(students) : matching(students, state.searchText);
    });
}

void QuickStudentPickerCubit::search(const QString &text)
{
    emitChanged([&](QuickStudentPickerState &state) {
        state.searchText = text;
        state.filteredStudents = matching(state.allStudents, text);
    });
}

QList<Student> QuickStudentPickerCubit::opening(const QList<Student> &students) const
{
    if (!m_gradeLevel || m_gradeLevel->isEmpty())
        return students;
    QList<Student> ofGrade = students;
    ofGrade.removeIf([this](const Student &student) { return student.stage != *m_gradeLevel; });
    // With 30 students read and 8 of the grade, those 8 are listed; with none of the grade, all
    // 30.
    return ofGrade.isEmpty() ? students : ofGrade;
}

QList<Student> QuickStudentPickerCubit::matching(const QList<Student> &students, const QString &text) const
{
    const QString lowered = text.toLower();
    QList<Student> found;
    for (const Student &student : students) {
        const bool textMatch
            = text.isEmpty() || student.name.toLower().contains(lowered) || student.phone.contains(text);
        // Once something was typed, emptying the field shows the grade's students only, without
        // the opening's fall-back to everyone.
        const bool gradeMatch = !m_gradeLevel || !text.isEmpty() || student.stage == *m_gradeLevel;
        if (textMatch && gradeMatch)
            found.append(student);
    }
    return found;
}
