/*
 * Keeps the loaded students and the filtered ones in a single state value and publishes a changed
 * copy at each step. load() shows the busy state, awaits the repository and hands the students or
 * an error text to _loaded(). search() and chooseGrade() each change one criterion and let
 * narrow() rebuild the shown list from the loaded one. A load counter ties an answer to the load
 * that asked for it.
 */
#include "features/payments/bloc/student_picker_cubit.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "features/students/data/students_repository.h"
#include "platform/console.h"

StudentPickerCubit::StudentPickerCubit(StudentsRepository &students, QObject *parent)
    : Cubit(StudentPickerState {}, parent)
    , m_students(students)
{
}

// Starts over from the full list, so loosening a criterion brings students back. Both criteria
// must hold: with search "ali" and grade "g1", "Alia" in stage "g2" matches the text but is left
// out.
void StudentPickerCubit::narrow(StudentPickerState &state)
{
    state.shown.clear();
    const QString lowered = state.search.toLower();
    for (const Student &student : std::as_const(state.students)) {
        const bool matches = state.search.isEmpty() || student.name.toLower().contains(lowered)
            || student.phone.contains(state.search);
        const bool inGrade = !state.grade || student.stage == *state.grade;
        if (matches && inGrade)
            state.shown.append(student);
    }
}

QCoro::Task<> StudentPickerCubit::load()
{
    // If load 2 starts while load 1 still waits, load 1 later finds 1 != 2 and drops its answer.
    const int generation = ++m_loadGeneration;
    // The holder may be destroyed during the await; this pointer then turns null, and it is tested
    // before any member is touched.
    QPointer<StudentPickerCubit> alive(this);
    _loading();
    QList<Student> students;
    std::optional<QString> failure;
    try {
        StudentsQuery query;
        query.limit = loadLimit;
        query.searchQuery = QString();
        QCoro::Task<QList<Student>> read = m_students.getStudents(query);
        students = co_await std::move(read);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error loading students: ") + errorText(std::current_exception()));
        failure = UserFacingError::current();
    }
    if (!alive || generation != m_loadGeneration)
        co_return;
    _loaded(std::move(students), std::move(failure));
}

void StudentPickerCubit::_loading()
{
    StudentPickerState next = state();
    next.isLoading = true;
    next.error.reset();
    emitState(std::move(next));
}

void StudentPickerCubit::_loaded(QList<Student> students, std::optional<QString> failure)
{
    StudentPickerState next = state();
    next.isLoading = false;
    next.error = std::move(failure);
    // After a failure both lists keep their earlier contents, with the error beside them.
    if (!next.error) {
        // Everything loaded shows until the search or the grade changes again.
        next.shown = students;
        next.students = std::move(students);
    }
    emitState(std::move(next));
}

void StudentPickerCubit::search(const QString &text)
{
    emitChanged([&](StudentPickerState &state) {
        state.search = text;
        narrow(state);
    });
}

void StudentPickerCubit::chooseGrade(const std::optional<QString> &grade)
{
    emitChanged([&](StudentPickerState &state) {
        state.grade = grade;
        narrow(state);
    });
}
