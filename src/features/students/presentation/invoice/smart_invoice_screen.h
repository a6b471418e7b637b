#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <optional>

class PaymentRepository;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class StudentsRepository;

// What the invoice screen shows: one month of one student.
struct SmartInvoiceState
{
    int month = 1;
    int year = 2000;
    // Of the shown month; none until a load succeeds.
    std::optional<QJsonObject> invoice;
    std::optional<QJsonObject> balance;
    std::optional<QJsonObject> siblingInfo;
    bool isLoading = true;
    std::optional<QString> error;
};

// A student's invoice for one month, where money is taken: the balance over all months, the
// month's lines and totals, its discount and payments, and the actions that change them. Every
// change runs on the backend and ends with a fresh load; a change the backend or a lost
// connection refuses shows its failure, never a success.
class SmartInvoiceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartInvoiceScreen)
public:
    static inline const QString standingDiscountReason = QStringLiteral("الخصم الدائم المعتمد للطالب");
    static inline const QString offlineMessage = QStringLiteral("لا يمكن عرض الفاتورة بدون اتصال بالإنترنت");

    // The repositories are the root's (AppScope) and outlive the screen.
    SmartInvoiceScreen(PaymentRepository &payments, StudentsRepository &students, QString studentId,
                       QString studentName, QWidget *parent = nullptr);

    const QString &studentId() const { return m_studentId; }
    const QString &studentName() const { return m_studentName; }
    const SmartInvoiceState &state() const { return m_state; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // `applyStandingDiscount` false skips putting the student's standing discount on the invoice.
    QCoro::Task<> _loadInvoice(bool applyStandingDiscount = true);
    QCoro::Task<QJsonObject> _withStandingDiscount(QJsonObject invoice, int month, int year);
    QCoro::Task<> _recalculateInvoice();
    QCoro::Task<> _processPayment(QString method, double amount);
    QCoro::Task<> _settleUnansweredPayment(QString method, double amount, QDateTime sentAt);
    QCoro::Task<> _voidPayment(QString paymentId);
    QCoro::Task<> _applyDiscount(QString type, QString invoiceId, std::optional<QString> reason, double value);
    QCoro::Task<> _removeDiscount(QString invoiceId);

    void reload();
    void moveMonth(int step);
    void setLoading(bool loading);
    void render();
    QWidget *content();
    QWidget *errorView(const QString &text);

    void _showPaymentDialog(std::optional<double> amount);
    void _confirmVoidPayment(const QString &paymentId);
    void _showDiscountBottomSheet();
    void _confirmRemoveDiscount(const QString &invoiceId);
    // The shown invoice's "invoice_id"; throws when there is none.
    QString requireInvoiceId() const;

    PaymentRepository &m_payments;
    StudentsRepository &m_students;
    QString m_studentId;
    QString m_studentName;
    SmartInvoiceState m_state;
    // Only the newest load may store its answer.
    int m_loadGeneration = 0;
    QToolButton *m_back;
    QVBoxLayout *m_monthBar = nullptr;
    QStackedLayout *m_body;
};
