/*
 * Asks for a payment amount in whole pounds and a payment method, and reports them through
 * paymentConfirmed. The amount lives in the text field until it is read on confirm, while each
 * method chip writes its code to m_method when clicked. Confirm either shows a message and leaves
 * the dialog open, or closes it and then emits; cancel only rejects. Recording the payment is up
 * to the receiver of the signal.
 */
#include "features/students/presentation/invoice/invoice_payment_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "features/students/presentation/invoice/invoice_payments_section.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/snack_bar.h"

namespace {

// Picks the text for the language in use at the moment of the call.
QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

} // namespace

// Without an amount the field starts empty and the user has to type one. An amount of 0 is written
// out as "0", which onConfirmClicked() refuses until it is changed.
InvoicePaymentDialog::InvoicePaymentDialog(std::optional<double> amount, QWidget *parent)
    : QDialog(parent)
    , m_amount(new QLineEdit)
{
    setObjectName(QStringLiteral("invoicePaymentDialog"));
    setWindowTitle(pick(u"تسجيل دفعة", u"Record payment"));
    setModal(true);
    setMinimumWidth(420);

    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::money, 24, ToneColors::of(Tone::green).strong, 2.0));
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    heading->addWidget(icon);
    auto *title = new QLabel(pick(u"تسجيل دفعة", u"Record payment"));
    StyleRole::set(title, StyleRole::dialogTitle);
    heading->addWidget(title, 1);

    auto *amountLabel = new QLabel(pick(u"المبلغ (جنيه)", u"Amount (EGP)"));
    StyleRole::set(amountLabel, StyleRole::fieldLabel);
    m_amount->setObjectName(QStringLiteral("paymentAmountField"));
    // A screen reader names the field by the label shown above it.
    amountLabel->setBuddy(m_amount);
    // Whole pounds only: the filter drops letters and a decimal point as they are typed.
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_amount));
    // The amount is cut to a whole number first because the field accepts digits only; a prefilled
    // decimal point would be text the user could not have typed.
    if (amount)
        m_amount->setText(QString::number(FormUtils::wholePart(*amount)));

    auto *methodLabel = new QLabel(pick(u"طريقة الدفع:", u"Payment method:"));
    StyleRole::set(methodLabel, StyleRole::fieldLabel);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    // The code ties a chip together: it selects the label and icon, forms the object name and is
    // what the signal carries. The methods on offer and their order come from
    // InvoicePaymentsSection, so a new one is added there.
    for (const QString &code : InvoicePaymentsSection::offeredMethods()) {
        auto *chip = new QPushButton(InvoicePaymentsSection::chipLabel(code));
        chip->setObjectName(QStringLiteral("methodChip_") + code);
        chip->setIcon(InvoicePaymentsSection::methodIcon(code, ToneColors::of(Tone::blue).strong));
        chip->setCheckable(true);
        // The preselected chip is the one whose code equals m_method. If the offered list lacked
        // that code, no chip would look chosen, yet m_method would still be sent.
        chip->setChecked(code == m_method);
        StyleRole::set(chip, StyleRole::chip);
        group->addButton(chip);
        flow->addWidget(chip);
        // The code is captured by value because the list being looped over is gone by the time a
        // chip is clicked.
        connect(chip, &QPushButton::clicked, this, [this, code] { m_method = code; });
    }

    auto *cancel = new QPushButton(pick(u"إلغاء", u"Cancel"));
    cancel->setObjectName(QStringLiteral("paymentCancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    auto *confirm = new AppButton(pick(u"تأكيد الدفع", u"Confirm payment"), AppButtonType::success);
    confirm->setObjectName(QStringLiteral("paymentConfirmButton"));
    confirm->setIcon(AppIcons::icon(AppIcon::check, Qt::white));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addLayout(heading);
    column->addWidget(amountLabel);
    column->addWidget(m_amount);
    column->addWidget(methodLabel);
    column->addWidget(chips);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);

    // Cancelling ends in QDialog's reject() and does not emit paymentConfirmed, so the signal
    // alone tells a receiver that the user agreed.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &AppButton::clicked, this, &InvoicePaymentDialog::onConfirmClicked);
}

// Checks the amount only; the method needs no check, as it is replaced solely by codes of offered
// chips.
void InvoicePaymentDialog::onConfirmClicked()
{
    // The validator lets an empty field through, so that case is counted as 0 and refused below
    // together with a typed "0". Leading zeros do no harm: "050" is read as 50.
    const double amount = m_amount->text().isEmpty() ? 0 : m_amount->text().toDouble();
    if (!(amount > 0)) {
        // The message is shown on the parent when there is one and on the dialog itself otherwise.
        // Returning before accept() keeps the dialog and the typed text.
        SnackBar::show(parentWidget() ? parentWidget() : this,
            pick(u"أدخل مبلغ صحيح", u"Enter a valid amount"), SnackBarKind::info);
        return;
    }
    // Closing comes first, so a receiver that opens another window or message does so with this
    // dialog already hidden. Handlers of accepted and finished therefore run before
    // paymentConfirmed and must not delete the dialog directly, as the emit below still uses its
    // members; deleteLater() is fine.
    accept();
    emit paymentConfirmed(m_method, amount);
}
