#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "platform/bloc.h"
#include "shared/models/models.h"

class StudentsRepository;

// What the fee desk's student picker shows.
struct QuickStudentPickerState
{
    bool isLoading = true;
    // The read's failure, without the exception's "Exception: " prefix.
    std::optional<QString> errorMessage;
    // The students that may be offered: the first 1000 read, minus those who already paid.
    QList<Student> allStudents;
    // Those listed now, in order.
    QList<Student> filteredStudents;
    QString searchText;

    bool operator==(const QuickStudentPickerState &) const = default;
};

// The fee desk's student picker: reads the centre's first 1000 students once, leaves out those who
// already paid, narrows them at first to the grade of the desk's price (everyone when nobody is of
// that grade) and then to what is typed, matched against the name (any case) or the phone. Typed
// text covers every grade; a field emptied again shows the grade's students only.
class QuickStudentPickerCubit final : public Cubit<QuickStudentPickerState>
{
public:
    static constexpr int studentLimit = 1000;

    // The repository is the root's and outlives the holder.
    QuickStudentPickerCubit(StudentsRepository &students, std::optional<QString> gradeLevel,
        QSet<QString> paidStudentIds, QObject *parent = nullptr);

    const std::optional<QString> &gradeLevel() const { return m_gradeLevel; }

    QCoro::Task<> load();
    // Keys typed while the list loads are applied to it once it is there.
    void search(const QString &text);

private:
    // The list before anything is typed.
    QList<Student> opening(const QList<Student> &students) const;
    QList<Student> matching(const QList<Student> &students, const QString &text) const;

    StudentsRepository &m_students;
    std::optional<QString> m_gradeLevel;
    QSet<QString> m_paidStudentIds;
};
