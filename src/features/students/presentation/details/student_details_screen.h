#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "shared/models/models.h"

class AttendanceRepository;
class CenterProvider;
class PaymentRepository;
class QStackedLayout;
class StudentsRepository;
class SubjectsRepository;
class _BillingStatusCard;

// What the details screen shows of one student. A failed step keeps what the steps before it stored.
struct _StudentDetailsScreenState
{
    bool isLoading = true;
    std::optional<QString> error;
    std::optional<Student> student;
    // student_courses rows with their course under "courses" ("id", "name", "fee").
    QList<QJsonObject> courseRows;
    // Newest first.
    QList<AttendanceRecord> attendanceRecords;
    QList<Payment> payments;
    // Present and late marks over all marks, in percent.
    double attendanceRate = 0.0;
};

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
    const _StudentDetailsScreenState &state() const { return m_state; }

    // Present and late marks over all marks, in percent; none without marks.
    static std::optional<double> attendanceRateOf(const QList<AttendanceRecord> &records);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _loadData();
    QCoro::Task<> _openEditForm();
    void _exportProfile();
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
    _StudentDetailsScreenState m_state;
    // Only the newest load may store what it read.
    int m_loadGeneration = 0;
    int m_currentTab = 0;
    QStackedLayout *m_body;
    QPointer<_BillingStatusCard> m_billingCard;
    QPointer<QWidget> m_tabs;
    QPointer<QWidget> m_back;
};
