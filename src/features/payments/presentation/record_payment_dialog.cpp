/*
 * Takes an amount and a method for one existing payment and emits them as an event. The
 * constructor keeps a copy of the payment and builds the header, the amount field and a row of
 * method buttons. chooseMethod is the one place that changes m_method, and it brings the buttons
 * into line at the same time. onRecordClicked parses the amount: a refusal raises a snack bar and
 * leaves the dialog open, while a valid amount is sent through `submitted` with the payment's ids
 * before the dialog is accepted.
 */
#include "features/payments/presentation/record_payment_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "features/payments/presentation/payment_texts.h"
#include "features/payments/presentation/payments_style.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/snack_bar.h"

// The payment is copied into m_payment, so the header and the later event don't depend on the
// caller's object staying alive.
RecordPaymentDialog::RecordPaymentDialog(const Payment &payment, QWidget *parent)
    : QDialog(parent)
    , m_payment(payment)
{
    const AppStrings strings = AppStrings::of();
    setObjectName(QStringLiteral("recordPaymentDialog"));
    setWindowTitle(strings.recordPayment());
    setModal(true);

    auto *amountLabel = new QLabel(strings.paidAmount() + QStringLiteral(" *"));
    amountLabel->setObjectName(QStringLiteral("paymentAmountLabel"));
    StyleRole::set(amountLabel, StyleRole::fieldLabel);
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("paymentAmountField"));
    // A screen reader names the field by the label shown above it.
    amountLabel->setBuddy(m_amount);
    // The sum still owed is offered as a hint: 300 with 120 paid gives 180. It is a placeholder,
    // not a value, so text() stays empty until something is typed and pressing the button at once
    // sends an empty text to parseAmount.
    m_amount->setPlaceholderText(QString::number(FormUtils::wholePart(payment.amount - payment.paidAmount)));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *suffix = new QLabel(PaymentTexts::currency());
    StyleRole::set(suffix, StyleRole::mutedText);
    auto *amountRow = new QHBoxLayout;
    amountRow->setSpacing(8);
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(suffix);

    auto *methodLabel = new QLabel(strings.paymentMethod() + u':');
    StyleRole::set(methodLabel, StyleRole::fieldLabel);

    auto *cancel = new QPushButton(strings.cancel());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    auto *record = new AppButton(strings.recordPayment(), AppButtonType::success);
    record->setObjectName(QStringLiteral("savePaymentButton"));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // Cancel takes a third of the row, the main action the rest.
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    record->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    actions->addWidget(cancel, 1);
    actions->addWidget(record, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(record, &AppButton::clicked, this, &RecordPaymentDialog::onRecordClicked);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 20, 24, 20);
    body->setSpacing(10);
    body->addWidget(amountLabel);
    body->addLayout(amountRow);
    body->addSpacing(6);
    body->addWidget(methodLabel);
    body->addWidget(buildMethods());
    body->addSpacing(10);
    body->addLayout(actions);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addLayout(body);
    // A floor for the width; the dialog can still grow, and the amount field takes the extra room
    // in its row through its stretch of 1.
    setMinimumWidth(480);
    m_amount->setFocus();
}

QWidget *RecordPaymentDialog::buildHeader()
{
    const AppStrings strings = AppStrings::of();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("recordPaymentHeader"));
    PaymentsStyle::paintBand(header, Tone::green);
    auto *title = new QLabel(strings.recordPaymentFor() + u' ' + m_payment.studentName);
    title->setObjectName(QStringLiteral("recordPaymentTitle"));
    // A long student name wraps on to more lines instead of forcing the dialog wider.
    title->setWordWrap(true);
    StyleRole::set(title, StyleRole::onColorText);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    // The same difference that the amount field shows as its placeholder, here with the text form
    // of PaymentTexts.
    auto *remaining = new QLabel(strings.remaining() + QStringLiteral(": ")
        + PaymentTexts::wholeAmount(m_payment.amount - m_payment.paidAmount));
    remaining->setObjectName(QStringLiteral("recordPaymentRemaining"));
    StyleRole::set(remaining, StyleRole::onColorSoftText);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setIcon(AppIcons::icon(AppIcon::close, Qt::white));
    close->setToolTip(strings.pick(u"إغلاق", u"Close"));
    close->setAccessibleName(close->toolTip());
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(remaining);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 16, 18);
    row->addLayout(texts, 1);
    // Pinned to the top so that the button stays level with the first line when the title wraps.
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Creates m_methods, which chooseMethod walks through, so no method can be chosen before this has
// run.
QWidget *RecordPaymentDialog::buildMethods()
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(8, 8);
    box->setLayout(flow);
    flow->setContentsMargins(0, 0, 0, 0);
    // The group belongs to the dialog and doesn't own the buttons; these become children of `box`
    // through its layout.
    m_methods = new QButtonGroup(this);
    m_methods->setExclusive(true);
    for (const PaymentMethod method : PaymentsStyle::methods()) {
        auto *choice = new QPushButton(PaymentTexts::method(method));
        // Built from the enum's name and not from the shown text, so the object name is the same
        // in both languages.
        choice->setObjectName(QStringLiteral("method_") + enumName(method));
        choice->setCheckable(true);
        choice->setCursor(Qt::PointingHandCursor);
        flow->addWidget(choice);
        // The enum value doubles as the button's id, which lets a click or a loop over the buttons
        // get back to the method.
        m_methods->addButton(choice, int(method));
    }
    // idClicked comes from a user's click and not from setChecked, so the setChecked calls in
    // chooseMethod don't lead back here.
    connect(m_methods, &QButtonGroup::idClicked, this, [this](int id) { chooseMethod(PaymentMethod(id)); });
    // Called by hand because nothing has been clicked yet: it checks the cash button and gives all
    // the buttons their first styling.
    chooseMethod(PaymentMethod::cash);
    return box;
}

// Goes over all the buttons, not just the new choice, because the one chosen before must lose its
// look too.
void RecordPaymentDialog::chooseMethod(PaymentMethod method)
{
    m_method = method;
    for (QAbstractButton *button : m_methods->buttons()) {
        const PaymentMethod shown = PaymentMethod(m_methods->id(button));
        const bool chosen = shown == method;
        // In an exclusive group Qt ignores an attempt to uncheck the checked button; checking
        // another one is what releases it. The order of the buttons in this loop therefore doesn't
        // matter.
        button->setChecked(chosen);
        PaymentsStyle::styleChoice(button, PaymentsStyle::methodIcon(shown), chosen);
    }
}

void RecordPaymentDialog::onRecordClicked()
{
    const std::optional<double> amount = PaymentTexts::parseAmount(m_amount->text());
    if (!amount) {
        // Shown on the parent window where there is one, otherwise on the dialog itself. The
        // return leaves the typed text untouched for correction.
        SnackBar::show(parentWidget() ? parentWidget() : this, AppStrings::of().enterValidAmount(),
            SnackBarKind::warning);
        return;
    }
    // Carries the ids of the copied payment, so the receiver can tell what the money is for
    // without the dialog.
    RecordPayment event;
    event.paymentId = m_payment.id;
    event.studentId = m_payment.studentId;
    event.amount = *amount;
    event.method = m_method;
    emit submitted(event);
    accept();
}
