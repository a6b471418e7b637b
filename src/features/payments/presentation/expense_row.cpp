/*
 * Fills one row of the expense log from an Expense, once, in the constructor; the row keeps no
 * copy of the expense and has no way to update itself. The wording comes from PaymentTexts, the
 * cell alignment and the pill from PaymentsStyle. The cells are created without a parent and
 * become children of the row when the layout at the end takes them in, so a cell left out there
 * would be neither shown nor deleted with the row.
 */
#include "features/payments/presentation/expense_row.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "features/payments/presentation/payment_texts.h"
#include "features/payments/presentation/payments_style.h"

ExpenseRow::ExpenseRow(const Expense &expense, QWidget *parent)
    : QWidget(parent)
{
    // The id sets this row's name apart from its neighbours'; the labels inside have the same
    // names in each row, so look them up from the row.
    setObjectName(QStringLiteral("expenseRow_") + expense.id);
    const QColor red = ToneColors::of(Tone::red).strong;

    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::inbox, 20, red, devicePixelRatioF()));
    auto *title = new QLabel(expense.title);
    title->setObjectName(QStringLiteral("expenseTitle"));
    title->setAlignment(PaymentsStyle::cellAlignment());
    title->setMinimumWidth(80);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));

    auto *amount = new QLabel(PaymentTexts::wholeAmount(expense.amount));
    amount->setObjectName(QStringLiteral("expenseAmount"));
    amount->setAlignment(PaymentsStyle::cellAlignment());
    amount->setFixedWidth(amountWidth);
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(red.name()));

    QLabel *category = PaymentsStyle::pill(PaymentTexts::category(expense.category), Tone::grey);
    category->setObjectName(QStringLiteral("expenseCategory"));
    // The pill sits in a cell of fixed width with a stretch after it: the column keeps its 150
    // pixels while the pill stays as wide as its text.
    auto *categoryCell = new QWidget;
    categoryCell->setFixedWidth(categoryWidth);
    auto *categoryBox = new QHBoxLayout(categoryCell);
    categoryBox->setContentsMargins(0, 0, 0, 0);
    categoryBox->addWidget(category, 0, Qt::AlignVCenter);
    categoryBox->addStretch(1);

    auto *method = new QLabel(PaymentTexts::method(expense.method));
    method->setObjectName(QStringLiteral("expenseMethod"));
    method->setAlignment(PaymentsStyle::cellAlignment());
    method->setFixedWidth(methodWidth);

    // The day is taken after the change to local time: 22:30 UTC on 31 March is 00:30 on 1 April
    // at UTC+2 and shows as 1/4.
    const QDate day = expense.date.toLocalTime().date();
    auto *date = new QLabel(QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()));
    date->setObjectName(QStringLiteral("expenseDate"));
    date->setAlignment(PaymentsStyle::cellAlignment());
    date->setFixedWidth(dateWidth);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(icon);
    row->addWidget(title, 1);
    row->addWidget(amount);
    row->addWidget(categoryCell);
    row->addWidget(method);
    row->addWidget(date);
}
