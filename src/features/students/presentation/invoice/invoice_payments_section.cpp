/*
 * Builds the payment widgets of the invoice page: the two pay buttons, the card of unconfirmed
 * payments and the payment history. Nothing is kept between calls: each of the three section
 * builders makes a new widget without a parent, which the caller's layout adopts, or returns
 * nullptr when it has nothing to show. Clicks leave through the callbacks the caller passes in, so
 * no payment is recorded or voided here. Method codes are turned into labels and icons by plain
 * comparison, with cash as the last resort.
 */
#include "features/students/presentation/invoice/invoice_payments_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/l10n/clock_text.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "shared/widgets/app_button.h"

namespace {

// The text is chosen once, when a widget is built. A label already on screen does not follow a
// later language change; the page has to be built again.
QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

QFrame *divider()
{
    auto *line = new QFrame;
    StyleRole::set(line, StyleRole::divider);
    line->setFixedHeight(1);
    return line;
}

// `index` only serves the row's object name, so the first row is "paymentRow_0". What a click
// voids is decided by the payment's id.
QWidget *historyRow(
    const InvoicePayment &payment, int index, const std::function<void(const QString &)> &voidPayment)
{
    const ToneColors green = ToneColors::of(Tone::green);
    const QString &method = payment.method;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("paymentRow_%1").arg(index));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);

    auto *icon = new QLabel;
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    // All methods share the green colours and differ only in the icon. Its 22 pixels, centred in
    // the 40 pixel box, leave 9 on each side.
    icon->setPixmap(InvoicePaymentsSection::methodIcon(method, green.strong).pixmap(22, 22));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(green.tint.name()));
    layout->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *amount = new QLabel(FormUtils::wholeCurrency(payment.amount));
    amount->setObjectName(QStringLiteral("paymentAmount"));
    amount->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *name = new QLabel(InvoicePaymentsSection::methodName(method));
    name->setObjectName(QStringLiteral("paymentMethod"));
    StyleRole::set(name, StyleRole::mutedText);
    texts->addWidget(amount);
    texts->addWidget(name);
    // The stretch gives the texts the spare width, which pushes the date and the void button to
    // the end of the row.
    layout->addLayout(texts, 1);

    auto *date = new QLabel(InvoicePaymentsSection::paidDate(payment));
    date->setObjectName(QStringLiteral("paymentDate"));
    StyleRole::set(date, StyleRole::mutedText);
    layout->addWidget(date);

    auto *undo = new QToolButton;
    undo->setObjectName(QStringLiteral("voidPaymentButton"));
    undo->setToolTip(pick(u"تراجع عن عملية الدفع", u"Void this payment"));
    // The button shows only an icon, so screen readers need a name; the tooltip's text serves as
    // one.
    undo->setAccessibleName(undo->toolTip());
    undo->setIcon(AppIcons::icon(AppIcon::refresh, ToneColors::of(Tone::red).strong));
    undo->setIconSize(QSize(20, 20));
    undo->setAutoRaise(true);
    // The callback and the id are copied because `payment` refers to the caller's invoice, which
    // may be gone by the time of the click. With `row` as context the connection ends when the row
    // does.
    QObject::connect(undo, &QToolButton::clicked, row, [voidPayment, id = payment.id] { voidPayment(id); });
    layout->addWidget(undo);
    return row;
}

} // namespace

// The list is made on the first call and lives as long as the program, so the returned reference
// stays valid. "bank_transfer" is not in it, yet methodName and methodIcon know the code, so a
// payment that carries it still shows correctly.
const QStringList &InvoicePaymentsSection::offeredMethods()
{
    static const QStringList codes { QStringLiteral("cash"), QStringLiteral("wallet"), QStringLiteral("visa"),
        QStringLiteral("vodafone_cash"), QStringLiteral("instapay") };
    return codes;
}

QString InvoicePaymentsSection::chipLabel(const QString &method)
{
    if (method == u"vodafone_cash")
        return pick(u"فودافون", u"Vodafone");
    return methodName(method);
}

// Codes are compared exactly and with case, so "Visa" would fall through to the cash label. A code
// added to offeredMethods needs a branch here too, or it reads as cash in the history and on its
// chip.
QString InvoicePaymentsSection::methodName(const QString &method)
{
    if (method == u"wallet")
        return pick(u"محفظة", u"Wallet");
    if (method == u"visa")
        return pick(u"فيزا", u"Visa");
    if (method == u"vodafone_cash")
        return pick(u"فودافون كاش", u"Vodafone Cash");
    if (method == u"instapay")
        return pick(u"إنستا باي", u"InstaPay");
    if (method == u"bank_transfer")
        return pick(u"تحويل بنكي", u"Bank transfer");
    return pick(u"نقدي", u"Cash");
}

// The fallback must agree with methodName: an unknown code gets the money icon next to the cash
// label.
QIcon InvoicePaymentsSection::methodIcon(const QString &method, const QColor &color)
{
    if (method == u"wallet" || method == u"vodafone_cash" || method == u"instapay")
        return AppIcons::icon(AppIcon::person, color);
    if (method == u"visa")
        return AppIcons::icon(AppIcon::priceTag, color);
    if (method == u"bank_transfer")
        return AppIcons::icon(AppIcon::school, color);
    return AppIcons::icon(AppIcon::money, color);
}

QWidget *InvoicePaymentsSection::paymentActions(
    const StudentInvoice &invoice, const std::function<void(std::optional<double>)> &pay)
{
    const double remaining = invoice.remaining;
    // Written as a negated test so that NaN gives no buttons either; `remaining <= 0` would let it
    // through. Thus 0 and -50 return nullptr, while 0.5 shows both buttons.
    if (!(remaining > 0))
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("paymentActions"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *full = new AppButton(pick(u"دفع كامل", u"Pay in full"), AppButtonType::success);
    full->setObjectName(QStringLiteral("payFullButton"));
    full->setIcon(AppIcons::icon(AppIcon::money, Qt::white));
    full->setFullWidth(true);
    auto *partial = new AppButton(pick(u"دفع جزئي", u"Partial payment"), AppButtonType::outlined);
    partial->setObjectName(QStringLiteral("payPartialButton"));
    partial->setIcon(AppIcons::icon(AppIcon::money, ToneColors::of(Tone::blue).strong));
    partial->setFullWidth(true);
    row->addWidget(full, 1);
    row->addWidget(partial, 1);
    // `remaining` is captured by value. With 150 left, the full button calls pay(150) and the
    // partial one pay(std::nullopt).
    QObject::connect(full, &AppButton::clicked, box, [pay, remaining] { pay(remaining); });
    QObject::connect(partial, &AppButton::clicked, box, [pay] { pay(std::nullopt); });
    return box;
}

// For example, 22:30 UTC is already 00:30 of the next day at UTC+2, so that next day is the one
// shown.
QString InvoicePaymentsSection::paidDate(const InvoicePayment &payment)
{
    // The day the money was taken here: a payment made after local midnight belongs to that day.
    return payment.paidAt ? payment.paidAt->toLocalTime().date().toString(QStringLiteral("yyyy/MM/dd"))
                          : QString();
}

QWidget *InvoicePaymentsSection::paymentHistory(
    const StudentInvoice &invoice, const std::function<void(const QString &)> &voidPayment)
{
    const QList<InvoicePayment> &payments = invoice.payments;
    if (payments.isEmpty())
        return nullptr;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("paymentHistory"));
    StyleRole::set(card, StyleRole::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 14, 18, 10);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::calendar, 22, ToneColors::of(Tone::blue).strong, 2.0));
    // The label's size is fixed and its content scaled to it, so the icon takes 22 by 22 whatever
    // size the pixmap has.
    icon->setFixedSize(22, 22);
    icon->setScaledContents(true);
    header->addWidget(icon);
    auto *title = new QLabel(pick(u"سجل المدفوعات", u"Payment history"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addWidget(divider());
    for (qsizetype i = 0; i < payments.size(); ++i) {
        // The header already ends with a divider, so the first row adds none: three payments give
        // three dividers, one under the header and two between rows.
        if (i > 0)
            column->addWidget(divider());
        column->addWidget(historyRow(payments[i], int(i), voidPayment));
    }
    return card;
}

// This card only informs. It takes no callback and has no buttons, so a pending payment cannot be
// voided from it.
QWidget *InvoicePaymentsSection::pendingHere(const QList<PendingInvoicePayment> &pending)
{
    if (pending.isEmpty())
        return nullptr;
    const ToneColors orange = ToneColors::of(Tone::orange);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pendingHere"));
    StyleRole::set(card, StyleRole::card);
    // The rule is tied to the card's object name. Without the selector the border would also be
    // drawn around the child widgets, and renaming the card without changing the rule would lose
    // it.
    card->setStyleSheet(QStringLiteral("#pendingHere { border: 2px solid %1; }").arg(orange.strong.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 14, 18, 10);
    column->setSpacing(6);
    auto *title = new QLabel(pick(u"دفعات على هذا الجهاز لم يؤكد الخادم تسجيلها",
        u"Payments on this machine the server has not confirmed"));
    title->setObjectName(QStringLiteral("pendingHereTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);
    for (qsizetype i = 0; i < pending.size(); ++i) {
        const Payment &payment = pending[i].payment;
        // Unlike in the history, each row brings its own divider, the first one included, because
        // the title adds none.
        column->addWidget(divider());
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("pendingRow_%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(12);
        // The paid amount wins when it is positive: 100 paid on an amount of 150 shows 100, while
        // a paid amount of 0 shows 150.
        auto *amount = new QLabel(
            FormUtils::wholeCurrency(payment.paidAmount > 0 ? payment.paidAmount : payment.amount));
        amount->setObjectName(QStringLiteral("pendingAmount"));
        amount->setStyleSheet(QStringLiteral("font-weight: bold;"));
        line->addWidget(amount);
        // A payment that awaits a decision needs the user to act elsewhere; the others only need
        // waiting, so their text warns against paying twice.
        auto *state = new QLabel(pending[i].awaitsDecision
                ? pick(u"بانتظار قرارك في التحصيل السريع: على الفاتورة دفعة بنفس المبلغ قد تكون هي",
                    u"Awaiting your decision in Quick Collection: a like payment on the invoice may be this one")
                : pick(u"معلّقة: تُرسل مع المزامنة أو تُحتسب إن وُجدت مسجلة، فلا تكررها",
                    u"Pending: the sync sends it, or counts it if it is found booked; do not pay it again"));
        state->setObjectName(QStringLiteral("pendingState"));
        state->setWordWrap(true);
        StyleRole::set(state, StyleRole::mutedText);
        line->addWidget(state, 1);
        // A payment without a time gets no label, and the stretched state text takes the space.
        if (payment.paidDate) {
            auto *time = new QLabel(ClockText::of(*payment.paidDate));
            time->setObjectName(QStringLiteral("pendingTime"));
            StyleRole::set(time, StyleRole::mutedText);
            line->addWidget(time);
        }
        column->addWidget(row);
    }
    return card;
}
