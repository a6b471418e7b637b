#pragma once

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

#include "features/payments/bloc/student_picker_cubit.h"
#include "shared/models/models.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class StudentListTile;
class StudentsRepository;

// Where the payment form chooses its student: the centre's students loaded once, narrowed by a
// search text (name in any letter case, phone as typed) and by a grade some student has. A click on
// a student chooses it, and so do the keys of PickerKeys.
class SmartStudentPickerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartStudentPickerDialog)
public:
    using Chosen = std::function<void(const Student &)>;

    SmartStudentPickerDialog(StudentsRepository &students, Chosen chosen, QWidget *parent = nullptr);
    ~SmartStudentPickerDialog() override;

    // Opens the dialog over `parent` without waiting for it; it deletes itself when closed and
    // calls `chosen` only when a student was picked.
    static SmartStudentPickerDialog *open(QWidget *parent, StudentsRepository &students, Chosen chosen);

    // The grade's chip label: the name without its first "الصف ".
    static QString gradeLabel(const QString &grade);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    void onStateChanged();
    void rebuildGradeChips();
    void rebuildTiles();
    void render();
    void choose(const Student &student);

    Chosen m_chosen;
    StudentPickerCubit m_picker;
    const QStringList &_grades;
    // The students the tiles and chips were built from.
    QList<Student> m_drawnStudents;
    bool m_listBuilt = false;
    bool m_focusedOnce = false;

    QLineEdit *_searchController = nullptr;
    QWidget *m_chipsArea = nullptr;
    QWidget *m_chips = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_countGrade = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<StudentListTile *> m_tiles;
};
