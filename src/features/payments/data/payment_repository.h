#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/database/payments_table.h"
#include "core/sync/local_records.h"
#include "features/payments/data/local_payment_rows.h"
#include "features/payments/data/payments_local_source.h"
#include "features/payments/data/payments_remote_source.h"
#include "features/payments/domain/account_statement.h"
#include "shared/models/invoice_models.h"
#include "shared/models/models.h"
#include "shared/models/payment_models.h"

class AppDatabase;
class NetworkMonitor;

// How a payment put on an invoice shown to the user ended.
enum class InvoicePaymentOutcome {
    booked,
    // Its reply was lost; the backend holds it under the payment's own id.
    bookedAfterLostReply,
    // Its reply was lost and the invoice holds a like payment that may be another desk's: the
    // payment waits on this machine for the user to send it or drop it (paymentsAwaitingDecision).
    awaitingDecision,
    // Its reply was lost and the backend could not be asked, or its send went twice without an
    // answer: the payment stays on this machine, queued, and the sync looks it up before it sends it.
    leftToSync,
};
enum class SyncOperationType;

// The one gateway of every payment, invoice, balance and discount operation. A payment lands in
// the payments cache and the local table first (unsynced), then goes to the backend when online;
// offline, or after a failure on the way, its change is queued for the sync engine with the
// payment's cache map as "record". A change the backend refuses is undone locally and reaches the
// caller. A charge (money owed, none received) stays on this machine only. Invoices live in the
// backend: their changes need a connection and are never queued. The local database and the sync
// engine come from the service locator at each use; steps that need an absent one are skipped.
class PaymentRepository final
{
public:
    // The refusal of a change that only the backend can make.
    static inline const QString onlineOnlyMessage
        = QStringLiteral("يجب توفر اتصال بالإنترنت لتعديل البيانات");

    explicit PaymentRepository(NetworkMonitor &network,
        std::shared_ptr<PaymentsRemoteSource> remote = std::make_shared<PaymentsRemoteSource>());
    ~PaymentRepository();
    PaymentRepository(const PaymentRepository &) = delete;
    PaymentRepository &operator=(const PaymentRepository &) = delete;

    // The cache while it is younger than 300 seconds and not empty; otherwise the backend's list
    // (30 seconds at most) with this machine's unsynced payments and charges in front, stored as
    // the new cache. Offline, or when the read fails, the cache with the local rows it lacks (those
    // the sync pulled and the unsent ones) in front.
    QCoro::Task<QList<Payment>> getPayments();
    // The next getPayments() reads the backend (when online), not the list kept from an earlier read.
    void markListStale();
    // Whether getPayments() would answer from the list kept from an earlier read.
    bool hasFreshList() const;
    // Online the backend's list of the student with the student's own unsynced payments and
    // charges in front; offline, or when the backend cannot be reached, the student's cached
    // payments with the student's local rows they lack.
    QCoro::Task<QList<Payment>> getPaymentsByStudent(QString studentId);
    // A payment without an id gets one. A charge is only cached. Online, the result is the payment
    // as booked (its own id, status paid) and the cache is made stale so that the next read lists
    // the backend's copy; offline or on the way, the stored payment, queued.
    QCoro::Task<Payment> addPayment(Payment payment);
    QCoro::Task<> updatePayment(Payment payment);
    // A payment that never left this machine is removed here with its queued changes and nothing
    // is sent; any other is undone on the backend first (online only), then removed here.
    QCoro::Task<> deletePayment(QString paymentId);
    // One payment of `totalAmount` on the student's invoice of this month. Gives the invoice id
    // when the backend took it, else the local payment's id. A send that got no answer (here and in
    // addPayment) is looked up on the invoice at once; when it is not found it is queued, and it
    // goes again only after another look finds it still missing.
    QCoro::Task<QString> recordComplexPayment(QList<PaymentItem> items, QString method,
        std::optional<QString> notes, QString studentId, QString studentName, double totalAmount);
    // A payment for teaching materials sold here: money of a sale, never tuition. It is kept with
    // this machine's payments (listed and counted with them) and never booked on a student's
    // invoice, by this call or by the sync engine. A payment without an id gets one.
    Payment recordSalePayment(Payment payment);
    bool isSalePayment(const QString &paymentId) const;

    // Payments whose send got no answer and whose look-up could not tell whether the backend took
    // them: the invoice holds a payment of the same amount and method that may be another desk's.
    // Nothing sends them until the user decides. In the cache's order.
    QList<Payment> paymentsAwaitingDecision() const;
    bool isAwaitingDecision(const QString &paymentId) const;
    // The student's payments received on this machine that the backend has not confirmed yet
    // (queued, sent without an answer, or waiting for the user's say), billed to `month` (its first
    // day), oldest first.
    QList<Payment> unconfirmedPaymentsOf(const QString &studentId, const QDate &month) const;
    // The user's say that it was not booked: it is sent now. Offline, or when the backend cannot be
    // reached, it fails with onlineOnlyMessage and goes with the next sync run instead; a refusal
    // reaches the caller.
    QCoro::Task<> sendAwaitingPayment(QString paymentId);
    // The user's say that it is booked already: removed from this machine, nothing sent.
    void dropAwaitingPayment(const QString &paymentId);

    // Whether the payment may be undone: one that never left this machine, or one that the last
    // backend read listed under this id (not a local copy that the backend keeps under its own id).
    bool canUndoPayment(const QString &paymentId) const;
    // Replaces the cached copy of a payment and nothing else (no row, request or queued change).
    void updateCachedPayment(const Payment &payment);

    // Backend only. Offline, or when the backend cannot be reached: none.
    QCoro::Task<std::optional<StudentInvoice>> getOrCreateStudentInvoice(
        int month, QString studentId, int year);
    // Backend only: offline, or when the backend cannot be reached, they fail with
    // onlineOnlyMessage; the backend's own refusal reaches the caller.
    // A payment on the student's invoice of `invoiceMonth` (its first day), booked as a fee of the
    // desk (PaymentBooking) under this machine's own payment id; a send whose reply was lost is
    // looked up by that id at once, never taken for a like payment of another desk, and never
    // dropped: found not booked it is sent once more, then left to the sync.
    QCoro::Task<InvoicePaymentOutcome> addPaymentToInvoice(
        QString invoiceId, QString studentId, QDate invoiceMonth, QString method, double amount);
    QCoro::Task<> applyDiscountToInvoice(
        QString discountType, QString invoiceId, std::optional<QString> reason, double value);
    QCoro::Task<> removeDiscountFromInvoice(QString invoiceId);
    // Offline nothing happens; a backend that cannot be reached fails as above.
    QCoro::Task<> recalculateInvoice(QString invoiceId);
    // Offline, without a centre or when the read fails: all 0 and not known.
    QCoro::Task<StudentBalance> getStudentBalance(QString studentId);
    QCoro::Task<SiblingInfo> getSiblingInfo(QString studentId);
    // None offline or when the backend could not be reached: never an empty, settled-looking account.
    QCoro::Task<std::optional<AccountStatement>> getStudentAccountStatement(QString studentId);
    QCoro::Task<RevenueReport> getCenterRevenueReport(int month, int year);

    // Money owed and nothing received yet (a per-session charge, a sale on credit): the backend
    // has no record for it.
    static bool isCharge(const Payment &payment);

    // The unsynced local payments (of one student when given) that `backend` lacks, in front.
    // They are compared with the backend's payments only: one it lists under the same id, or with
    // the same student and amount paid less than 24 hours apart, is left out.
    QList<Payment> _mergeUnsyncedPayments(
        QList<Payment> backend, std::optional<QString> studentId = std::nullopt);

private:
    static std::shared_ptr<AppDatabase> _localDatabase();
    // A change only the backend can make: refused offline with onlineOnlyMessage, and so when the
    // backend did not answer; its own refusal goes to the caller as it is.
    void _refuseOffline() const;
    static void _rethrowAsOffline(const std::exception_ptr &failure);
    // A read only the backend can answer: the empty answer of no connection when the backend did
    // not answer; its own refusal is thrown on.
    static QJsonObject _offlineAnswerUnlessAnswered(const std::exception_ptr &failure);
    // After a send of unknown outcome: the invoice the payment was found booked on (its local row
    // is then marked synced), or none (not booked, or waiting for the user's say).
    QCoro::Task<std::optional<QString>> _foundBookedAfterLostReply(
        Payment payment, std::exception_ptr failure);
    QCoro::Task<std::optional<Payment>> _paymentFoundBooked(Payment payment, std::exception_ptr failure);
    // Sends through a PaymentBooking, which records each send so that a lost reply is not booked twice.
    QCoro::Task<Payment> _book(Payment payment);
    QCoro::Task<QString> _bookComplex(QString paymentId, QList<PaymentItem> items, QString method,
        std::optional<QString> notes, QString studentId, double totalAmount);
    void _removeFromCache(const QString &id);
    void _saveLocalRow(const Payment &payment, bool synced);
    void _deleteLocalRow(const QString &id);
    std::optional<PaymentData> _localRow(const QString &id) const;
    bool _neverLeftThisMachine(const QString &id) const;
    // `payments` with the cached payments it lacks that live on this machine only (charges and
    // sale payments; of one student when given) in front.
    QList<Payment> _withPaymentsKeptHere(
        QList<Payment> payments, const std::optional<QString> &studentId) const;
    // The payment waiting for the user's say: the cached copy, else one made from its local row.
    std::optional<Payment> _awaitingPayment(const QString &id) const;
    // The cached payments with the local rows of the centre (of one student when given) that the
    // cache lacks (emptied or replaced since) in front: the payments the sync pulled and the money
    // received here, each once.
    QList<Payment> _withLocalRows(QList<Payment> cached, const std::optional<QString> &studentId) const;
    // Removes a payment the backend does not have from this machine, with its queued changes.
    void _removeUnsent(const QString &id);

    NetworkMonitor &m_network;
    std::shared_ptr<PaymentsRemoteSource> m_remote;
    PaymentsLocalSource m_local;
    LocalRecords<Payment, PaymentsTable> m_records;
    // The ids the backend's reads of this run listed.
    QSet<QString> m_listedByBackend;
    // What the last read of every payment of the centre listed.
    std::optional<LocalPaymentRows::BackendListing> m_wholeListing;
    // False once the repository is gone: a read that answers after that touches none of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
