#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "features/students/bloc/student_details_event.h"
#include "features/students/bloc/student_details_state.h"
#include "platform/bloc.h"

class StudentsRepository;
class SubjectsRepository;

// The details screen's state holder: reads one student with their subjects, attendance and
// payments, one step after another; a newer load overtakes an older one, which then stores
// nothing more. It also exports the student's profile document and changes the student's subjects:
// it reads the centre's subjects for the user to choose from, saves the choice and loads again.
class StudentDetailsBloc final : public Bloc<StudentDetailsEvent, StudentDetailsState>
{
    Q_OBJECT
public:
    // A student's records of another area, read by the caller: the attendance and payments areas
    // build on this one, so this one does not include theirs.
    using AttendanceReader = std::function<QCoro::Task<QList<AttendanceRecord>>(QString studentId)>;
    using PaymentsReader = std::function<QCoro::Task<QList<Payment>>(QString studentId)>;

    // Both repositories must outlive the holder.
    StudentDetailsBloc(StudentsRepository &students, SubjectsRepository &subjects,
        AttendanceReader readAttendance, PaymentsReader readPayments, QString studentId,
        QObject *parent = nullptr);

    // Present and late marks over all marks, in percent; none without marks.
    static std::optional<double> attendanceRateOf(const QList<AttendanceRecord> &records);

signals:
    // The profile document could not be made or handed over; `message` says why.
    void exportFailed(const QString &message);
    // The centre's subjects were read: the user chooses the student's among them, starting from
    // `selected`, and the choice comes back as SaveStudentSubjects.
    void subjectChoiceReady(const QList<Subject> &subjects, const QStringList &selected);
    // How a change of the subjects went, for the user: saved, or why not (`isFailure`).
    void subjectsNotice(const QString &message, bool isFailure);

private:
    QCoro::Task<> _onLoad(LoadStudentDetails event);
    QCoro::Task<> _onExport(ExportStudentProfile event);
    QCoro::Task<> _onManageSubjects(ManageStudentSubjects event);
    QCoro::Task<> _onSaveSubjects(SaveStudentSubjects event);

    StudentsRepository &m_students;
    SubjectsRepository &m_subjects;
    AttendanceReader m_readAttendance;
    PaymentsReader m_readPayments;
    QString m_studentId;
    // Only the newest load may store what it read.
    int m_loadGeneration = 0;
    // A read of the centre's subjects is under way: another press waits for its dialog.
    bool m_readingSubjects = false;
};
