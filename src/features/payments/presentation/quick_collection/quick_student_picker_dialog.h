#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

#include "shared/models/models.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;
class StudentsRepository;
class QuickPickerModel;

// The fee desk's student picker: the centre's first 1000 students minus those who already paid,
// narrowed at first to the grade of the desk's price (everyone when nobody is of that grade), and
// filtered by name or phone as the user or a barcode reader types into the search field, which
// has the focus from the start. Emits the chosen student and closes; closing otherwise chooses
// nobody.
class _QuickStudentPickerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(_QuickStudentPickerDialog)
public:
    static constexpr int boxWidth = 550;
    static constexpr int boxHeight = 650;

    // Starts reading the students at once.
    _QuickStudentPickerDialog(StudentsRepository &students, std::optional<QString> gradeLevel,
                              QSet<QString> paidStudentIds, QWidget *parent = nullptr);
    ~_QuickStudentPickerDialog() override;

    // The students listed now, in order.
    const QList<Student> &filteredStudents() const { return m_filteredStudents; }
    bool isLoading() const { return m_isLoading; }

signals:
    void studentChosen(const Student &student);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _loadStudents();
    void _filterStudents(const QString &text);
    void choose(int row);
    void render();
    QWidget *buildHeader();

    StudentsRepository &m_students;
    std::optional<QString> m_gradeLevel;
    QSet<QString> m_paidStudentIds;
    QList<Student> m_allStudents;
    QList<Student> m_filteredStudents;
    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    bool m_focusGiven = false;

    QLineEdit *m_search;
    QLabel *m_filterLine;
    QStackedLayout *m_body;
    QListView *m_list;
    QuickPickerModel *m_model;
    QLabel *m_error;
    QWidget *m_empty;
    QWidget *m_loading;
};
