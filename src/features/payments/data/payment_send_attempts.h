#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

class ChangeNotifier;

// Sends of payments whose outcome is not known yet, and the backend rows that such payments were
// found booked under. The backend's procedure keeps a payment under an id of its own, so after a
// lost reply only this record tells that the payment may already be booked. It lives in the
// preferences store, so a restart between the lost reply and the next send still knows.
class PaymentSendAttempts final
{
public:
    struct Attempt
    {
        QDateTime startedAt;
        QString method; // the method text as sent
        // The look-up could not tell whether the send was booked: the payment waits for the user.
        bool isUndecided = false;
    };

    std::optional<Attempt> attemptOf(const QString &paymentId) const;
    // Recorded just before a payment is sent: from here on its outcome is unknown.
    void begin(const QString &paymentId, const QString &method);
    // After the send: a known outcome (booked, refused, never sent) ends the attempt; an unknown
    // one keeps it for the next send to check.
    void settle(const QString &paymentId, std::exception_ptr failure = nullptr);
    // Opens `attempt` again as it was: a later send of the payment did not reach the backend, and
    // the earlier one, whose reply was lost, is looked up again before the next send.
    void reopen(const QString &paymentId, const Attempt &attempt);
    // The payment was found booked under the backend's row `backendId`: the attempt ends and the
    // row is taken, so that no other payment of this machine takes it too.
    void claim(const QString &paymentId, const QString &backendId);
    QSet<QString> claimedBackendIds() const;
    // The look-up after the send could not tell: nothing sends the payment again until the user
    // says so (forget, then send), or drops it.
    void markUndecided(const QString &paymentId);
    QSet<QString> undecidedPaymentIds() const;
    // The backend's row the payment was found booked under, if it was.
    std::optional<QString> claimOf(const QString &paymentId) const;
    // Forgets what is known of a payment removed from this machine.
    void forget(const QString &paymentId);

    // Tells whenever a payment starts or stops waiting for the user's say, on any machine path.
    static ChangeNotifier &undecidedChanged();

    static inline const QString storageKey = QStringLiteral("payment_send_attempts");
};
