#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/students/bloc/student_details_bloc.h"

class AttendanceRepository;
class CenterProvider;
class PaymentRepository;
class QStackedLayout;
class StudentsRepository;
class SubjectsRepository;
class StudentBillingStatusCard;

// One student of the centre on one page: particulars, subjects, attendance and payments in five
// tabs, and from its top bar the invoice, the statement, the profile document and the edit form.
class StudentDetailsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentDetailsScreen)
public:
    // The root's services (AppScope); they outlive the screen.
    struct Services
    {
        StudentsRepository &students;
        AttendanceRepository &attendance;
        PaymentRepository &payments;
        SubjectsRepository &subjects;
        CenterProvider &center;
    };

    StudentDetailsScreen(Services services, QString studentId, QWidget *parent = nullptr);

    const QString &studentId() const { return m_studentId; }
    const StudentDetailsState &state() const { return m_bloc.state(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _openEditForm();
    // Asks the user to choose the student's subjects and hands the choice to the state holder.
    QCoro::Task<> _chooseSubjects(QList<Subject> subjects, QStringList selected);
    void reload();
    void render();
    QWidget *topBar(bool withActions);
    QWidget *contentView();
    QWidget *errorView(const QString &text);
    QWidget *notFoundView();
    QWidget *_buildHeader(const Student &student);
    QWidget *tabs();
    void openNamed(const QString &name, const QHash<QString, QString> &parameters, const QVariant &extra);

    Services m_services;
    QString m_studentId;
    StudentDetailsBloc m_bloc;
    int m_currentTab = 0;
    QStackedLayout *m_body;
    QPointer<StudentBillingStatusCard> m_billingCard;
    QPointer<QWidget> m_tabs;
    QPointer<QWidget> m_back;
};
