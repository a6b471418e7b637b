/*
 * Answers reads of payments from three layers: the backend's list, the payments cache and the
 * local table, joined so that money known only to this machine stays visible. Each whole read of
 * the backend replaces the cache and records what it listed; that record later decides which local
 * rows are hidden and which payments may be undone. Reads of invoices, balances and reports go to
 * the backend alone and give an empty answer offline. Coroutines that touch members after a wait
 * first check a shared flag that the destructor clears.
 */
#include "features/payments/data/payment_repository.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "core/sync/synced_rows.h"
#include "core/utils/records_by_id.h"
#include "features/payments/data/invoice_mapper.h"
#include "features/payments/data/local_payment_rows.h"
#include "features/payments/data/payment_send_attempts.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;

namespace {

constexpr qint64 cacheLifetimeMs = 300'000;
constexpr qint64 backendReadTimeLimitMs = 30'000;
constexpr qint64 lookAlikeWindowMs = 24 * 3'600'000;

// Another record of the same payment: the same student and amount, paid less than a day apart.
bool looksAlike(const Payment &a, const Payment &b)
{
    // Amounts must be exactly equal, and the order of the two dates does not matter. Monday 09:00
    // and Tuesday 08:59 are alike, Monday 09:00 and Tuesday 09:00 are not. A payment without a
    // paid date is like no other.
    return a.studentId == b.studentId && a.amount == b.amount && a.paidDate && b.paidDate
        && std::llabs(a.paidDate->msecsTo(*b.paidDate)) < lookAlikeWindowMs;
}

bool isOfStudent(const Payment &payment, const std::optional<QString> &studentId)
{
    return !studentId || payment.studentId == *studentId;
}

} // namespace

// The hooks given to m_records capture this object, so it must stay at one address for its whole
// life.
PaymentRepository::PaymentRepository(NetworkMonitor &network, std::shared_ptr<PaymentsRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
    , m_records({
          .readCache = [this] { return m_local.getPayments(); },
          // A payment taken or changed here makes the list no fresher: after the cache was
          // emptied, a fresh stamp would pass this machine's few payments off as the centre's.
          .writeCache = [this](const QList<Payment> &payments) { m_local.savePayments(payments, false); },
          .database = &PaymentRepository::_localDatabase,
          .table = &AppDatabase::payments,
          .whereId = [](const QString &id) { return Payments::id.equals(id); },
          .restoreFailureLine = QStringLiteral("⚠️ [PaymentRepo] Error restoring the local copy: "),
      })
{
}

bool PaymentRepository::isCharge(const Payment &payment)
{
    // An amount of 200 with nothing paid and status pending is a charge; with 50 paid, or with
    // status paid, it is not.
    return payment.paidAmount == 0 && payment.status != PaymentStatus::paid;
}

std::shared_ptr<AppDatabase> PaymentRepository::_localDatabase()
{
    // Looked up at each call and returned as a shared pointer, so the database outlives the
    // caller's work even if it is unregistered meanwhile. Callers must handle null.
    ServiceLocator &locator = ServiceLocator::instance();
    return locator.isRegistered<AppDatabase>() ? locator.get<AppDatabase>() : nullptr;
}

PaymentRepository::~PaymentRepository()
{
    *m_alive = false;
}

QCoro::Task<QList<Payment>> PaymentRepository::getPayments()
{
    // The coroutine keeps its own share of the flag, because m_alive itself is gone once the
    // repository is.
    const std::shared_ptr<bool> alive = m_alive;
    if (hasFreshList()) {
        const QList<Payment> cached = co_await m_local.getPaymentsOffThread();
        if (!cached.isEmpty() || !*alive) {
            Console::print(QStringLiteral("⚡ [PaymentRepo] Returning cached data (%1)").arg(cached.size()));
            co_return cached;
        }
    }
    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [PaymentRepo] Offline: Returning local data"));
        const QList<Payment> local = co_await m_local.getPaymentsOffThread();
        if (!*alive)
            co_return local;
        co_return _withLocalRows(local, std::nullopt);
    }
    try {
        // Taken before the request goes out: a row written while the read runs is too new for its
        // absence from the list to mean anything.
        const QDateTime readStartedAt = Clock::instance().now();
        const QList<Payment> fetched
            = co_await Async::withTimeout(m_remote->getPayments(), backendReadTimeLimitMs);
        if (!*alive)
            co_return fetched;
        // A whole read replaces the known ids, including those added by reads of single students,
        // so a payment undone elsewhere drops out.
        m_listedByBackend.clear();
        LocalPaymentRows::BackendListing listing;
        listing.readStartedAt = readStartedAt;
        for (const Payment &payment : fetched) {
            m_listedByBackend.insert(payment.id);
            listing.add(payment);
        }
        m_wholeListing = std::move(listing);
        // The inner call adds unsynced payments, the outer one charges and sales whose ids are not
        // there yet, so an unsynced charge appears once. Both read the old cache, which the save
        // below replaces; saving first would lose the payments that only the cache holds.
        const QList<Payment> payments = _withPaymentsKeptHere(_mergeUnsyncedPayments(fetched), std::nullopt);
        m_local.savePayments(payments);
        co_return payments;
    } catch (...) {
        // Any failure of the read, a timeout or a refusal alike, ends as a log line and the local
        // answer, whereas getPaymentsByStudent throws a refusal on.
        Console::print(QStringLiteral("❌ [PaymentRepo] Remote fetch failed: ") + currentError());
    }
    const QList<Payment> local = co_await m_local.getPaymentsOffThread();
    if (!*alive)
        co_return local;
    co_return _withLocalRows(local, std::nullopt);
}

void PaymentRepository::markListStale()
{
    m_local.markStale();
}

bool PaymentRepository::hasFreshList() const
{
    const std::optional<QDateTime> cachedAt = m_local.getLastCacheTime();
    // A list stamped at 10:00:00 is fresh until just before 10:05:00; without a stamp it is never
    // fresh.
    return cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs;
}

QList<Payment> PaymentRepository::_withLocalRows(
    QList<Payment> cached, const std::optional<QString> &studentId) const
{
    // The local rows are an addition only: without a database, or when reading it fails, the
    // cached payments go back as they came.
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return cached;
    try {
        // A row that this program's last whole read of the backend disowns is not the backend's
        // under its id: what stands for it came with that read, into the cache.
        const auto isShown
            = [this](const PaymentData &row) { return !m_wholeListing || !m_wholeListing->disowns(row); };
        // Until a whole read has succeeded in this run there is nothing to disown a row, and all
        // the centre's rows are shown.
        const QList<Payment> rows
            = LocalPaymentRows::ofCentre(*db, CenterScope::currentOrEmpty(), studentId, isShown);
        // `cached` is passed as a copy, so it is still complete for the return after a failure.
        return LocalPaymentRows::withMissing(cached, rows);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [PaymentRepo] Error reading the local payments: ") + currentError());
    }
    return cached;
}

QCoro::Task<QList<Payment>> PaymentRepository::getPaymentsByStudent(QString studentId)
{
    // The cached payments of the student with the local rows the cache lacks: those the sync
    // pulled and those received here.
    const auto keptHere = [&] {
        // Works on a filtered copy; the cache keeps the other students' payments.
        QList<Payment> own = m_local.getPayments();
        own.removeIf([&](const Payment &payment) { return payment.studentId != studentId; });
        return _withLocalRows(own, studentId);
    };
    if (!m_network.isOnline())
        co_return keptHere();
    const std::shared_ptr<bool> alive = m_alive;
    QList<Payment> fetched;
    std::exception_ptr failure;
    try {
        fetched = co_await m_remote->getPaymentsByStudent(studentId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return fetched;
    if (failure) {
        // A backend that cannot be reached leaves what this machine keeps.
        if (!isTransientFailure(failure))
            std::rethrow_exception(failure);
        Console::print(
            QStringLiteral("⚠️ [PaymentRepo] The student's payments could not be read online: ")
            + errorText(failure));
        co_return keptHere();
    }
    // Ids are added without clearing: a read of one student says nothing about the payments of the
    // others. For the same reason m_wholeListing and the cache are left as they are.
    for (const Payment &payment : fetched)
        m_listedByBackend.insert(payment.id);
    co_return _withPaymentsKeptHere(_mergeUnsyncedPayments(fetched, studentId), studentId);
}

QList<Payment> PaymentRepository::_mergeUnsyncedPayments(
    QList<Payment> backend, std::optional<QString> studentId)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return backend;
    // A snapshot, because the loop puts payments in front of `backend`. Compared with the growing
    // list, the second of two payments of 200 taken here from one student on one day would be
    // dropped as a copy of the first.
    const QList<Payment> listed = backend;
    try {
        QHash<QString, Payment> cached;
        for (const Payment &payment : m_local.getPayments())
            cached.insert(payment.id, payment);
        // A payment waiting for the user's say is its own until the user says otherwise: a like
        // payment of the backend may be another desk's.
        const QSet<QString> awaiting = PaymentSendAttempts().undecidedPaymentIds();
        for (const PaymentData &row : db->payments().select(Payments::isSynced.equals(false))) {
            // A payment the cache lost (emptied or replaced since) is still money received here.
            const auto cachedCopy = cached.constFind(row.id);
            // The centre is checked only for a row without a cached copy; a cached payment is
            // merged whatever centre its row names.
            const bool ofThisCentre = row.centerId == CenterScope::currentOrEmpty();
            if (cachedCopy == cached.cend() && !ofThisCentre)
                continue;
            // The cached copy is preferred because a payment made from the row lacks the student's
            // name and the receipt.
            Payment local = cachedCopy != cached.cend() ? *cachedCopy : LocalPaymentRows::paymentOf(row);
            if (!isOfStudent(local, studentId))
                continue;
            // Only the backend's list is compared: two real payments of the same amount made here
            // on the same day are both kept.
            const bool mayLookAlike = !awaiting.contains(local.id);
            // An unsent 200 paid at 10:00 is left out when the backend lists 200 for that student
            // at 10:02, which is taken for its booked copy under another id. If the payment awaits
            // the user's say, only an equal id leaves it out, and both are shown.
            const bool known = std::any_of(listed.cbegin(), listed.cend(), [&](const Payment &payment) {
                return payment.id == local.id || (mayLookAlike && looksAlike(payment, local));
            });
            if (!known)
                backend.prepend(local);
        }
    } catch (...) {
        // A failure midway keeps the payments already put in front.
        Console::print(
            QStringLiteral("⚠️ [PaymentRepo] Error merging unsynced payments: ") + currentError());
    }
    return backend;
}

QList<Payment> PaymentRepository::_withPaymentsKeptHere(
    QList<Payment> payments, const std::optional<QString> &studentId) const
{
    QSet<QString> present;
    for (const Payment &payment : std::as_const(payments))
        present.insert(payment.id);
    // Charges and sales are never on the backend's list, so without this step each new list would
    // push them out of the cache.
    const QSet<QString> sales = m_local.salePaymentIds();
    QList<Payment> keptHere;
    for (const Payment &payment : m_local.getPayments()) {
        if ((isCharge(payment) || sales.contains(payment.id)) && isOfStudent(payment, studentId)
            && !present.contains(payment.id))
            keptHere.append(payment);
    }
    return keptHere + payments;
}

bool PaymentRepository::canUndoPayment(const QString &paymentId) const
{
    return m_listedByBackend.contains(paymentId) || _neverLeftThisMachine(paymentId);
}

// The order of the checks matters: a listing by the backend outweighs everything kept here, and an
// open send attempt outweighs the queue and the unsynced row, since both would still call the
// payment unsent. Without a matching queued change, the local row decides.
bool PaymentRepository::_neverLeftThisMachine(const QString &id) const
{
    if (m_listedByBackend.contains(id))
        return false;
    const QList<Payment> cached = m_local.getPayments();
    const qsizetype index = RecordsById::indexOf(cached, id);
    if (index >= 0 && isCharge(cached[index]))
        return true;
    if (isSalePayment(id))
        return true;
    // A send whose reply never came may have booked it.
    if (PaymentSendAttempts().attemptOf(id))
        return false;

    ServiceLocator &locator = ServiceLocator::instance();
    if (locator.isRegistered<SyncService>()) {
        // A payment taken and then edited offline can have both a create and a change queued. The
        // create decides, so the whole queue is read before either flag is judged.
        bool created = false;
        bool changed = false;
        for (const SyncOperation &operation : locator.get<SyncService>()->queue().operations()) {
            if (operation.tableName != QLatin1String("payments") || operation.recordId != id
                || operation.status == SyncOperationStatus::Completed)
                continue;
            (operation.type == SyncOperationType::Create ? created : changed) = true;
        }
        if (created)
            return true;
        // An offline change of a payment the backend has.
        if (changed)
            return false;
    }
    const std::optional<PaymentData> row = _localRow(id);
    // Without a row nothing proves that the payment stayed here, so the answer is no.
    return row && !row->isSynced;
}

QCoro::Task<std::optional<StudentInvoice>> PaymentRepository::getOrCreateStudentInvoice(
    int month, QString studentId, int year)
{
    if (!m_network.isOnline())
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const QJsonObject answer = co_await m_remote->getOrCreateStudentInvoice(month, studentId, year);
        // Mapped inside the try, so an answer that cannot be read takes the same path as a failed
        // request.
        co_return InvoiceMapper::invoice(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    // The backend's own refusal is thrown on; one that did not answer gives what no connection gives.
    _offlineAnswerUnlessAnswered(failure);
    co_return std::nullopt;
}

QCoro::Task<> PaymentRepository::recalculateInvoice(QString invoiceId)
{
    if (!m_network.isOnline())
        co_return;
    std::exception_ptr failure;
    try {
        co_await m_remote->recalculateInvoice(invoiceId);
    } catch (...) {
        failure = std::current_exception();
    }
    _rethrowAsOffline(failure);
}

// Returns only when the backend could not be reached and throws in every other case, so the line
// after a call runs for an unreachable backend alone.
QJsonObject PaymentRepository::_offlineAnswerUnlessAnswered(const std::exception_ptr &failure)
{
    // A backend that did not answer gives what no connection gives.
    if (isUnreachableFailure(failure))
        return {};
    std::rethrow_exception(failure);
}

QCoro::Task<StudentBalance> PaymentRepository::getStudentBalance(QString studentId)
{
    if (!m_network.isOnline())
        co_return StudentBalance {};
    const std::optional<QJsonObject> answer = co_await m_remote->getStudentBalance(studentId);
    if (!answer)
        co_return StudentBalance {};
    StudentBalance balance = InvoiceMapper::balance(*answer);
    // Set only after a real answer, so that a true balance of 0 can be told from one that was not
    // read.
    balance.known = true;
    co_return balance;
}

QCoro::Task<SiblingInfo> PaymentRepository::getSiblingInfo(QString studentId)
{
    if (!m_network.isOnline())
        co_return SiblingInfo {};
    // There is no handler here: online, a failed read reaches the caller, and only being offline
    // gives the empty result.
    const QJsonObject answer = co_await m_remote->getSiblingInfo(studentId);
    co_return InvoiceMapper::siblings(answer);
}

QCoro::Task<std::optional<AccountStatement>> PaymentRepository::getStudentAccountStatement(QString studentId)
{
    if (!m_network.isOnline())
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const QJsonObject answer = co_await m_remote->getStudentAccountStatement(studentId);
        co_return AccountStatement::fromMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    // The backend's own refusal is thrown on; no answer at all is no statement.
    _offlineAnswerUnlessAnswered(failure);
    co_return std::nullopt;
}

QCoro::Task<RevenueReport> PaymentRepository::getCenterRevenueReport(int month, int year)
{
    if (!m_network.isOnline())
        co_return RevenueReport {};
    // As with the siblings, a failure online goes to the caller, so an empty report from this
    // method's own check means there was no connection.
    co_return co_await m_remote->getCenterRevenueReport(month, year);
}
