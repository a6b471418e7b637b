#pragma once

#include <QSet>
#include <QString>

#include <optional>

#include "features/payments/bloc/quick_fee_collection_event.h"
#include "features/payments/bloc/quick_fee_collection_state.h"
#include "platform/bloc.h"

class CenterProvider;
class PaymentRepository;
class SettingsRepository;
class StudentsRepository;

// What the desk was opened for: `subjectName` preselects its price (matched only without a
// teacher), `studentId` its student among the first 1000.
struct QuickDeskSetup
{
    std::optional<QString> teacherId;
    std::optional<QString> subjectName;
    std::optional<QString> studentId;
};

// The fee desk's state holder: loads the valid prices with their preselection, the preselected
// student's invoice of this month and today's log; records one cash payment per tap on the
// student's invoice; undoes a payment and loads everything again. Lists the payments that wait for
// the user's say after a lost reply (kept up to date with the sync engine's runs) and sends or
// drops them. Only the newest load changes the desk, and an invoice that answers for a student no
// longer selected is dropped.
class QuickFeeCollectionBloc final : public Bloc<QuickFeeCollectionEvent, QuickFeeCollectionState>
{
    Q_OBJECT
public:
    static inline const QString noCentreMessage
        = QStringLiteral("الرجاء اختيار المركز أولاً من الشاشة الرئيسية");

    // The services must outlive the holder. Nothing is read until LoadQuickDesk.
    QuickFeeCollectionBloc(PaymentRepository &payments, SettingsRepository &settings,
        StudentsRepository &students, CenterProvider &center, QuickDeskSetup setup = {},
        QObject *parent = nullptr);

    // The money received today: the shown amounts of today's log.
    double todayTotal() const;
    // Whether the payment may still be undone.
    bool canUndo(const QString &paymentId) const;

signals:
    void notice(const QString &message, QuickDeskNoticeKind kind);
    // The picker should open, offering the students of `gradeLevel` (all without one) and marking
    // those in `paidStudentIds`; its choice comes back as ChooseQuickStudent.
    void pickerWanted(const std::optional<QString> &gradeLevel, const QSet<QString> &paidStudentIds);

private:
    QCoro::Task<> _load();
    QCoro::Task<> _loadTodayPayments();
    QCoro::Task<> _loadStudentInvoice(QString studentId);
    QCoro::Task<> _openPicker();
    QCoro::Task<> _choose(Student student);
    QCoro::Task<> _record(PaymentItemType type);
    QCoro::Task<> _undo(QString paymentId);
    QCoro::Task<> _sendAwaiting(QString paymentId);
    QCoro::Task<> _dropAwaiting(QString paymentId);
    void _refreshAwaiting();
    // After a sync run that moved payments (the kept list is no longer fresh): today's log again.
    void _followSync();

    PaymentRepository &m_payments;
    SettingsRepository &m_settings;
    StudentsRepository &m_students;
    CenterProvider &m_center;
    const QuickDeskSetup m_setup;
    // Only the newest load may change the desk.
    int m_loadGeneration = 0;
    // Only the newest read of today's payments may change the log.
    int m_todayGeneration = 0;
    bool m_pickerOpening = false;
};
