#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "features/payments/bloc/quick_student_picker_cubit.h"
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
// has the focus from the start. A click on a row chooses its student, and so do the keys of
// PickerKeys (Return on the one student a search left, or on the row the arrows reached). Emits the
// chosen student and closes; closing otherwise chooses nobody.
class QuickStudentPickerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickStudentPickerDialog)
public:
    static constexpr int boxWidth = 550;
    static constexpr int boxHeight = 650;

    // Starts reading the students at once.
    QuickStudentPickerDialog(StudentsRepository &students, std::optional<QString> gradeLevel,
        QSet<QString> paidStudentIds, QWidget *parent = nullptr);
    ~QuickStudentPickerDialog() override;

    // The students listed now, in order.
    const QList<Student> &filteredStudents() const { return m_cubit->state().filteredStudents; }
    bool isLoading() const { return m_cubit->state().isLoading; }

signals:
    void studentChosen(const Student &student);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(int row);
    void render();
    QWidget *buildHeader();

    QuickStudentPickerCubit *m_cubit;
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
