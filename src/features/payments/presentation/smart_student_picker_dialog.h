#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

#include "shared/models/models.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class StudentListTile;
class StudentsRepository;

// Where the payment form chooses its student: the centre's students loaded once, narrowed by a
// search text (name in any letter case, phone as typed) and by a grade some student has.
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
    QCoro::Task<> _loadStudents();
    void _filterStudents(const QString &text);
    void setGrade(const std::optional<QString> &grade);
    void rebuildGradeChips();
    void rebuildTiles();
    void render();
    void choose(const Student &student);

    StudentsRepository &m_students;
    Chosen m_chosen;
    QList<Student> _allStudents;
    QList<Student> _filteredStudents;
    const QStringList &_grades;
    std::optional<QString> _selectedGrade;
    bool _isLoading = true;
    std::optional<QString> _error;
    // Bumped by every load, so that an older answer is dropped.
    int m_loadGeneration = 0;
    bool m_focusedOnce = false;
    // The search text the list was last drawn with.
    QString m_highlight;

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
