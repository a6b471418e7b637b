/*
 * Lists the payments that wait for a decision, one row each with a button to send and a button to
 * drop. The panel settles nothing itself: a click emits a signal with the payment, and the row
 * stays until the owner passes a new list to setPayments(). That call rebuilds the rows when the
 * list differs and shows or hides the whole panel.
 */
#include "features/payments/presentation/quick_collection/awaiting_payments_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/wire_formats.h"
#include "features/payments/bloc/quick_fee_rules.h"
#include "features/payments/presentation/quick_collection/quick_desk_style.h"
#include "features/payments/presentation/quick_collection/today_log_panel.h"
#include "platform/clock.h"
#include "shared/widgets/app_button.h"

using QuickDeskStyle::iconLabel;
using QuickDeskStyle::pillStyle;

// m_entries is created without a parent and gets its owner when it is added to the column. The
// panel starts hidden, which matches the empty m_payments.
AwaitingPaymentsPanel::AwaitingPaymentsPanel(QWidget *parent)
    : QFrame(parent)
    , m_entries(new QVBoxLayout)
{
    setObjectName(QStringLiteral("awaitingPaymentsPanel"));
    StyleRole::set(this, StyleRole::card);
    const ToneColors orange = ToneColors::of(Tone::orange);
    // The selector uses the object name set above, so the border stays on the panel and does not
    // appear on the labels and row frames inside it.
    setStyleSheet(
        QStringLiteral("#awaitingPaymentsPanel { border: 2px solid %1; }").arg(orange.strong.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(iconLabel(AppIcon::warning, orange.strong, 22, this));
    auto *title = new QLabel(QStringLiteral("دفعات بانتظار قرارك"));
    title->setObjectName(QStringLiteral("awaitingTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    head->addWidget(title, 1);
    column->addLayout(head);
    auto *explanation = new QLabel(QStringLiteral(
        "انقطع رد الخادم أثناء إرسال هذه الدفعات، وعلى فاتورة الطالب دفعة بنفس المبلغ والطريقة قد تكون "
        "من مكتب آخر أو هي نفسها. لن تُرسل حتى تقرر: أرسلها إن لم تكن مسجلة، أو احذفها إن كانت مسجلة بالفعل."));
    explanation->setObjectName(QStringLiteral("awaitingExplanation"));
    explanation->setWordWrap(true);
    StyleRole::set(explanation, StyleRole::mutedText);
    column->addWidget(explanation);
    m_entries->setSpacing(8);
    column->addLayout(m_entries);
    setVisible(false);
}

// Takes the complete list, not additions to it. An equal list returns early and keeps the existing
// rows and buttons, while the same payments in another order count as a change.
void AwaitingPaymentsPanel::setPayments(const QList<Payment> &payments)
{
    if (payments == m_payments)
        return;
    m_payments = payments;
    // Rows are replaced after the click that asked for it has finished.
    while (QLayoutItem *item = m_entries->takeAt(0)) {
        // takeAt() hands over the layout item, but deleting that item does not delete the widget
        // it refers to, so each is released on its own.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const Payment &payment : payments)
        m_entries->addWidget(entry(payment));
    // An empty list on a fresh panel never gets this far, as it equals the initial m_payments, and
    // the panel stays hidden from the constructor.
    setVisible(!payments.isEmpty());
}

// The row is returned without a parent and gets one when setPayments() adds it to the entries. Its
// object name ends in the payment's id, which tells the rows apart.
QWidget *AwaitingPaymentsPanel::entry(const Payment &payment)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("awaitingEntry_") + payment.id);
    StyleRole::set(row, StyleRole::outlinedCard);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(payment.studentName);
    name->setObjectName(QStringLiteral("awaitingName"));
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    texts->addWidget(name);
    // Payments without notes put an empty text after the dot.
    auto *time = new QLabel(TodayLogPanel::timeText(QuickFeeRules::dateOf(payment, Clock::instance().now()))
        + QStringLiteral(" • ") + payment.notes.value_or(QString()));
    time->setObjectName(QStringLiteral("awaitingDetails"));
    StyleRole::set(time, StyleRole::mutedText);
    texts->addWidget(time);
    line->addLayout(texts, 1);
    auto *amount
        = new QLabel(WireFormats::realText(QuickFeeRules::shownAmount(payment)) + QStringLiteral(" ج.م"));
    amount->setObjectName(QStringLiteral("awaitingAmount"));
    amount->setStyleSheet(pillStyle(ToneColors::of(Tone::orange)));
    line->addWidget(amount);
    auto *send = new AppButton(QStringLiteral("إرسال الدفعة"), AppButtonType::primary, AppButtonSize::small);
    send->setObjectName(QStringLiteral("sendAwaitingButton"));
    // The payment is captured by value because the parameter is a reference into the caller's
    // list, while the button can be clicked long after that list has gone.
    connect(send, &QAbstractButton::clicked, this, [this, payment] { emit sendRequested(payment); });
    line->addWidget(send);
    auto *drop = new AppButton(QStringLiteral("حذف الدفعة"), AppButtonType::danger, AppButtonSize::small);
    drop->setObjectName(QStringLiteral("dropAwaitingButton"));
    connect(drop, &QAbstractButton::clicked, this, [this, payment] { emit dropRequested(payment); });
    line->addWidget(drop);
    return row;
}
