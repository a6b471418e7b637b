#pragma once

#include <QString>

#include <optional>

#include "features/students/bloc/add_student_event.h"
#include "features/students/bloc/add_student_state.h"
#include "platform/bloc.h"
#include "shared/models/models.h"

class StudentsRepository;
class SubjectsRepository;

// The add-student form's state holder: loads what the form offers, checks and saves the student,
// places them in the chosen subjects, and leads through the placement report and (for an add) the
// new codes to where the form goes next. The form shows each step and reports each dialog closed.
class AddStudentBloc final : public Bloc<AddStudentEvent, AddStudentState>
{
    Q_OBJECT
public:
    // Both repositories must outlive the holder; a save already sent finishes (placement
    // included) even when the holder has gone. With `student` the form edits that student.
    AddStudentBloc(StudentsRepository &students, SubjectsRepository &subjects,
        std::optional<Student> student = std::nullopt, QObject *parent = nullptr);

    bool isEditMode() const { return m_student.has_value(); }

signals:
    // A message for the user: a rule the form breaks or a save that failed (`isFailure`), an edit
    // saved, or a student saved whose subjects were not (`isFailure`).
    void notice(const QString &message, bool isFailure);

private:
    QCoro::Task<> _onLoad(LoadStudentForm event);
    QCoro::Task<> _onToggleSubject(ToggleStudentSubject event);
    QCoro::Task<> _onSave(SaveStudentForm event);
    QCoro::Task<> _onPlacementReportClosed(PlacementReportClosed event);
    QCoro::Task<> _onInvitationCodesClosed(InvitationCodesClosed event);

    // What a save came to: the placement report and, for an add, the new codes; or the failure.
    // A placement that failed after the student was saved is no failure of the save: its text is
    // told beside the saved student.
    struct SaveOutcome
    {
        PlacementReport report;
        std::optional<NewStudentCodes> codes;
        std::optional<QString> failure;
        std::optional<QString> placementFailure;
    };
    // Adds (or updates) the student the form describes, then places them in the chosen subjects.
    // Neither touches the holder once its first call is sent.
    QCoro::Task<SaveOutcome> _add(StudentForm form);
    QCoro::Task<SaveOutcome> _edit(StudentForm form);
    // The form's fields onto `student`: texts trimmed, an emptied optional field none.
    static void _applyForm(Student &student, const StudentForm &form);
    // Back to the form, with the failure's text for the user.
    void _settleFailure(const QString &error);
    // The placement report when anything was placed, else what follows it.
    void _settleSaved(AddStudentState saved);
    // An edit closes the form; an add shows the new codes.
    void _afterPlacement(AddStudentState next);

    StudentsRepository &m_students;
    SubjectsRepository &m_subjects;
    std::optional<Student> m_student;
};
