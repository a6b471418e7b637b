/*
 * Builds a modal expense form and turns it into one event when Save is pressed. The constructor
 * makes the fields, fills the two lists and stacks a coloured header over the form body. Nothing
 * is checked while the user types: onSaveClicked reads the fields, shows or clears the errors
 * under title and amount, and stops there if either fails. When both pass it emits `submitted` and
 * accepts the dialog, while Cancel and the header's close button reject it without emitting
 * anything. The lists carry enum values as integers in their item data, which is how a choice gets
 * back from shown text to a typed value.
 */
#include "features/payments/presentation/record_expense_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/payments/presentation/payment_texts.h"
#include "features/payments/presentation/payments_style.h"
#include "shared/widgets/app_button.h"

namespace {

// The label shown above `field`, by which a screen reader names the field.
QLabel *fieldLabel(const QString &text, QWidget *field)
{
    auto *label = new QLabel(text);
    StyleRole::set(label, StyleRole::fieldLabel);
    label->setBuddy(field);
    return label;
}

// Starts hidden, and a box layout gives a hidden widget no room, so the form has no gap until an
// error appears. It has no parent here; the layout it is added to supplies one.
QLabel *errorLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    StyleRole::set(label, StyleRole::errorText);
    label->hide();
    return label;
}

// An empty message means "no error": it hides the label and takes the error look off the field.
// The same call therefore clears a complaint left by an earlier press of Save.
void showError(QLabel *label, QWidget *field, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
    StyleRole::setHasError(field, !message.isEmpty());
}

} // namespace

// The fields are created first because fieldLabel needs an existing widget to be its buddy. They
// have no parent until `body` is added to the dialog's own layout, which then makes the dialog
// their owner.
RecordExpenseDialog::RecordExpenseDialog(QWidget *parent)
    : QDialog(parent)
    , m_title(new QLineEdit)
    , m_titleError(errorLabel(QStringLiteral("expenseTitleError")))
    , m_amount(new QLineEdit)
    , m_amountError(errorLabel(QStringLiteral("expenseAmountError")))
    , m_category(new QComboBox)
    , m_method(new QComboBox)
    , m_description(new QPlainTextEdit)
{
    const AppStrings strings = AppStrings::of();
    setObjectName(QStringLiteral("recordExpenseDialog"));
    setWindowTitle(strings.recordExpense());
    setModal(true);

    m_title->setObjectName(QStringLiteral("expenseTitleField"));
    m_amount->setObjectName(QStringLiteral("expenseAmountField"));
    // A hint for on-screen keyboards only; it doesn't stop other text from being typed, so the
    // amount is still parsed on Save.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *suffix = new QLabel(PaymentTexts::currency());
    StyleRole::set(suffix, StyleRole::mutedText);
    auto *amountRow = new QHBoxLayout;
    amountRow->setSpacing(8);
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(suffix);

    m_category->setObjectName(QStringLiteral("expenseCategoryField"));
    // The enum value travels as item data, so the order and wording of the entries can change
    // without affecting what onSaveClicked reads back.
    for (const ExpenseCategory category :
        { ExpenseCategory::rent, ExpenseCategory::utilities, ExpenseCategory::salary,
            ExpenseCategory::maintenance, ExpenseCategory::supplies, ExpenseCategory::other })
        m_category->addItem(PaymentTexts::category(category), int(category));
    // Looks the default up by its data, not its position: today that is index 5, the last of six,
    // and it stays right if the list is reordered.
    m_category->setCurrentIndex(m_category->findData(int(ExpenseCategory::other)));

    m_method->setObjectName(QStringLiteral("expenseMethodField"));
    const QColor iconColor = ToneColors::of(Tone::grey).strong;
    // No index is set afterwards, so Qt selects the first entry added and the first of methods()
    // is the default.
    for (const PaymentMethod method : PaymentsStyle::methods())
        m_method->addItem(AppIcons::icon(PaymentsStyle::methodIcon(method), iconColor),
            PaymentTexts::method(method), int(method));

    m_description->setObjectName(QStringLiteral("expenseDescriptionField"));
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave this box.
    m_description->setTabChangesFocus(true);
    const int line = QFontMetrics(m_description->font()).lineSpacing();
    // Room for two lines of text plus 18 pixels: a line spacing of 17 gives 2 * 17 + 18 = 52.
    m_description->setFixedHeight(2 * line + 18);

    auto *cancel = new QPushButton(strings.cancel());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    auto *save = new AppButton(strings.pick(u"حفظ", u"Save"), AppButtonType::danger);
    save->setObjectName(QStringLiteral("saveExpenseButton"));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // Cancel takes a third of the row, the main action the rest.
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both buttons must be able to grow for the 1:2 stretch to show. At the least width of 480,
    // the side margins leave 432 and the gap 420, so they get 140 and 280 unless a text needs
    // more.
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    actions->addWidget(cancel, 1);
    actions->addWidget(save, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &AppButton::clicked, this, &RecordExpenseDialog::onSaveClicked);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 20, 24, 20);
    body->setSpacing(6);
    body->addWidget(fieldLabel(strings.expenseTitle() + QStringLiteral(" *"), m_title));
    body->addWidget(m_title);
    body->addWidget(m_titleError);
    body->addSpacing(6);
    body->addWidget(fieldLabel(strings.pick(u"المبلغ", u"Amount") + QStringLiteral(" *"), m_amount));
    body->addLayout(amountRow);
    body->addWidget(m_amountError);
    body->addSpacing(6);
    body->addWidget(fieldLabel(strings.expenseCategory(), m_category));
    body->addWidget(m_category);
    body->addSpacing(6);
    body->addWidget(fieldLabel(strings.paymentMethod(), m_method));
    body->addWidget(m_method);
    body->addSpacing(6);
    body->addWidget(fieldLabel(strings.description(), m_description));
    body->addWidget(m_description);
    body->addSpacing(12);
    body->addLayout(actions);

    // No margins here, so the header's band reaches the dialog's edges; the form keeps its own
    // margins in `body`.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addLayout(body);
    setMinimumWidth(480);
    // Comes after the layouts have made the field a child of the dialog, which can then remember
    // it as the widget to focus when it opens.
    m_title->setFocus();
}

QWidget *RecordExpenseDialog::buildHeader()
{
    const AppStrings strings = AppStrings::of();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("recordExpenseHeader"));
    PaymentsStyle::paintBand(header, Tone::red);
    auto *title = new QLabel(strings.recordExpense());
    title->setObjectName(QStringLiteral("recordExpenseTitle"));
    StyleRole::set(title, StyleRole::onColorText);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setIcon(AppIcons::icon(AppIcon::close, Qt::white));
    close->setToolTip(strings.pick(u"إغلاق", u"Close"));
    // The button shows just an icon, so a screen reader needs this name.
    close->setAccessibleName(close->toolTip());
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 16, 18);
    row->addWidget(title, 1);
    row->addWidget(close);
    return header;
}

void RecordExpenseDialog::onSaveClicked()
{
    const AppStrings strings = AppStrings::of();
    const QString title = m_title->text().trimmed();
    const std::optional<double> amount = PaymentTexts::parseAmount(m_amount->text());
    // Both fields are judged before the return below, so one press shows both errors. A title of
    // three spaces trims to an empty one and is refused.
    showError(m_titleError, m_title, title.isEmpty() ? strings.fillAllFields() : QString());
    showError(m_amountError, m_amount, amount ? QString() : strings.enterValidAmount());
    if (title.isEmpty() || !amount)
        return;
    RecordExpense event;
    event.title = title;
    event.amount = *amount;
    // Turns the integer stored in the constructor back into its enum value.
    event.category = ExpenseCategory(m_category->currentData().toInt());
    event.method = PaymentMethod(m_method->currentData().toInt());
    event.description = m_description->toPlainText();
    // `event` is a local object, so a receiver that needs it after this call has to keep a copy.
    emit submitted(event);
    accept();
}
