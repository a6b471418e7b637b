/*
 * Builds the notice and gives two signals the same refresh, which reads the whole waiting list
 * again.
 */
#include "app/shell/held_payments_feed.h"

#include "app/app_scope.h"
#include "core/sync/sync_service.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/data/payment_send_attempts.h"
#include "platform/change_notifier.h"

HeldPaymentsNotice *heldPaymentsNotice(AppScope &scope, HeldPaymentsNotice::Look look)
{
    auto *notice = new HeldPaymentsNotice(look);
    PaymentRepository &payments = scope.paymentRepository();
    // The repository is held by reference and must outlive the notice. The notice is the
    // connections' context, so they end with it.
    const auto refresh = [notice, &payments] { notice->setPayments(payments.paymentsAwaitingDecision()); };
    QObject::connect(&PaymentSendAttempts::undecidedChanged(), &ChangeNotifier::changed, notice, refresh);
    QObject::connect(&scope.syncService(), &ChangeNotifier::changed, notice, refresh);
    refresh();
    return notice;
}
