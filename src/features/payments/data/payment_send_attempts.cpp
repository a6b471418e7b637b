/*
 * Keeps one JSON object in the preferences store, keyed by payment id, that remembers which sends
 * are still open and which backend row a payment was found under. Each change loads the whole
 * object, edits one entry and writes it back, so instances hold no state of their own. begin opens
 * an entry; settle drops it once the outcome is known, markUndecided flags it, and claim replaces
 * it with the backend's id. The calls that signal the shared notifier do so after the write, so a
 * listener that reads back sees the new state.
 */
#include "features/payments/data/payment_send_attempts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/supabase/transient_failure.h"
#include "core/utils/wire_formats.h"
#include "platform/change_notifier.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"

namespace {

const QString startedAtKey = QStringLiteral("startedAt");
const QString methodKey = QStringLiteral("method");
const QString backendIdKey = QStringLiteral("backendId");
const QString undecidedKey = QStringLiteral("undecided");

// Every entry by payment id: {"startedAt", "method"} while a send is open ("undecided": true once a
// look-up could not tell), {"backendId"} once claimed.
QJsonObject load()
{
    const std::optional<QString> text = KeyValueStore::instance().getString(PaymentSendAttempts::storageKey);
    if (!text)
        return {};
    // Text that does not parse to a JSON object gives an empty object, so a damaged record reads
    // as no entries.
    return QJsonDocument::fromJson(text->toUtf8()).object();
}

bool isUndecided(const QJsonObject &entries, const QString &paymentId)
{
    // An unknown payment or an entry without the flag gives false, since each lookup falls back to
    // an empty value.
    return entries.value(paymentId).toObject().value(undecidedKey).toBool();
}

void store(const QJsonObject &entries)
{
    if (entries.isEmpty()) {
        KeyValueStore::instance().remove(PaymentSendAttempts::storageKey);
        return;
    }
    KeyValueStore::instance().setString(PaymentSendAttempts::storageKey,
        QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

} // namespace

std::optional<PaymentSendAttempts::Attempt> PaymentSendAttempts::attemptOf(const QString &paymentId) const
{
    const QJsonObject entry = load().value(paymentId).toObject();
    const std::optional<QDateTime> startedAt
        = WireFormats::parseIsoDateTime(entry.value(startedAtKey).toString());
    // An attempt counts as open only with a readable start time; a claimed entry stores none.
    if (!startedAt)
        return std::nullopt;
    return Attempt { *startedAt, entry.value(methodKey).toString(), entry.value(undecidedKey).toBool() };
}

void PaymentSendAttempts::begin(const QString &paymentId, const QString &method)
{
    QJsonObject entries = load();
    // Read before the insert below, which replaces the whole entry and drops the flag with it.
    const bool wasUndecided = isUndecided(entries, paymentId);
    entries.insert(paymentId,
        QJsonObject {
            { startedAtKey, WireFormats::isoDateTime(Clock::instance().now()) }, { methodKey, method } });
    store(entries);
    if (wasUndecided)
        emit undecidedChanged().changed();
}

void PaymentSendAttempts::settle(const QString &paymentId, std::exception_ptr failure)
{
    // The entry stays as begin wrote it, so attemptOf can still give the start time to look up
    // from.
    if (isUnknownOutcome(failure))
        return;
    forget(paymentId);
}

void PaymentSendAttempts::reopen(const QString &paymentId, const Attempt &attempt)
{
    QJsonObject entries = load();
    // Keeps the attempt's own start time, not the present one: a look-up starting from now would
    // miss a row that the earlier send booked.
    entries.insert(paymentId,
        QJsonObject {
            { startedAtKey, WireFormats::isoDateTime(attempt.startedAt) }, { methodKey, attempt.method } });
    store(entries);
}

void PaymentSendAttempts::claim(const QString &paymentId, const QString &backendId)
{
    QJsonObject entries = load();
    const bool wasUndecided = isUndecided(entries, paymentId);
    // Replaces the open entry as a whole: with startedAt gone the attempt is over, and
    // claimedBackendIds now includes the row.
    entries.insert(paymentId, QJsonObject { { backendIdKey, backendId } });
    store(entries);
    if (wasUndecided)
        emit undecidedChanged().changed();
}

void PaymentSendAttempts::markUndecided(const QString &paymentId)
{
    QJsonObject entries = load();
    QJsonObject entry = entries.value(paymentId).toObject();
    // Only an open send can become undecided; a payment already forgotten or claimed is left as it
    // is, and nobody is signalled.
    if (!entry.contains(startedAtKey))
        return;
    entry.insert(undecidedKey, true);
    entries.insert(paymentId, entry);
    store(entries);
    emit undecidedChanged().changed();
}

QSet<QString> PaymentSendAttempts::undecidedPaymentIds() const
{
    QSet<QString> undecided;
    const QJsonObject entries = load();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry.value().toObject().value(undecidedKey).toBool())
            undecided.insert(entry.key());
    }
    return undecided;
}

QSet<QString> PaymentSendAttempts::claimedBackendIds() const
{
    QSet<QString> claimed;
    const QJsonObject entries = load();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        const QString backendId = entry.value().toObject().value(backendIdKey).toString();
        if (!backendId.isEmpty())
            claimed.insert(backendId);
    }
    return claimed;
}

std::optional<QString> PaymentSendAttempts::claimOf(const QString &paymentId) const
{
    const QString backendId = load().value(paymentId).toObject().value(backendIdKey).toString();
    if (backendId.isEmpty())
        return std::nullopt;
    return backendId;
}

void PaymentSendAttempts::forget(const QString &paymentId)
{
    QJsonObject entries = load();
    // Nothing to remove, so the store is not written again.
    if (!entries.contains(paymentId))
        return;
    const bool wasUndecided = isUndecided(entries, paymentId);
    entries.remove(paymentId);
    store(entries);
    if (wasUndecided)
        emit undecidedChanged().changed();
}

ChangeNotifier &PaymentSendAttempts::undecidedChanged()
{
    // One notifier serves the whole process, made on first use, because all instances work on the
    // same stored record.
    static ChangeNotifier notifier;
    return notifier;
}
