#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "platform/bloc.h"
#include "shared/models/models.h"

class StudentsRepository;

// What the payment form's student picker shows.
struct StudentPickerState
{
    // The centre's students as loaded, and those the search text and the grade keep, in that order.
    QList<Student> students;
    QList<Student> shown;
    QString search;
    std::optional<QString> grade;
    bool isLoading = true;
    std::optional<QString> error;

    bool operator==(const StudentPickerState &other) const = default;
};

// The payment form's student picker's state holder: the centre's students loaded once (a thousand
// at most), narrowed by a search text (the name in any letter case, the phone as typed) and by a
// grade. A load shows everything it read until the search or the grade changes. Only the newest
// load's answer is kept.
class StudentPickerCubit final : public Cubit<StudentPickerState>
{
    Q_OBJECT
public:
    static constexpr int loadLimit = 1000;

    // `students` must outlive the holder.
    explicit StudentPickerCubit(StudentsRepository &students, QObject *parent = nullptr);

    QCoro::Task<> load();
    void search(const QString &text);
    // None: every grade.
    void chooseGrade(const std::optional<QString> &grade);

private:
    // A load begins: the error it may clear goes.
    void _loading();
    // The end of a load: the students read, or why none were.
    void _loaded(QList<Student> students, std::optional<QString> failure);
    // `state` with its shown students picked again.
    static void narrow(StudentPickerState &state);

    StudentsRepository &m_students;
    int m_loadGeneration = 0;
};
