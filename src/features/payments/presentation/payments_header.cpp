/*
 * Lays out the band at the top of the payments page and turns clicks on its four buttons into
 * signals; it carries out none of the actions itself. PaymentsStyle paints the background, while
 * the two helpers below style the buttons and chips for use on it. Counts and billing type are
 * written into the chips by the constructor and not updated later, so new figures need a new
 * header.
 */
#include "features/payments/presentation/payments_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "features/payments/presentation/payments_style.h"
#include "shared/widgets/flow_layout.h"

namespace {

// A button on the green band: translucent white with white text, or white with green text for the
// main action.
QPushButton *bandButton(const QString &name, const QString &text, AppIcon icon, bool main)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // One colour serves both the icon and the text, so that they match on either background.
    const QColor foreground = main ? QColor(0x047857) : QColor(Qt::white);
    button->setIcon(AppIcons::icon(icon, foreground));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; "
                       "padding: 9px 16px; font-weight: bold; } QPushButton:hover { background: %4; }")
            .arg(main ? QStringLiteral("white") : QStringLiteral("rgba(255, 255, 255, 38)"),
                foreground.name(), QStringLiteral("rgba(255, 255, 255, 90)"),
                main ? QStringLiteral("#ECFDF5") : QStringLiteral("rgba(255, 255, 255, 64)")));
    return button;
}

// The background is translucent black, so the chip darkens whatever part of the gradient lies
// under it. The label has no parent until the caller adds it to a layout.
QLabel *bandChip(const QString &name, const QString &text)
{
    auto *chip = new QLabel(text);
    chip->setObjectName(name);
    chip->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 40); color: white; border-radius: 12px; "
                       "padding: 4px 12px; font-weight: 600; }"));
    return chip;
}

} // namespace

QString PaymentsHeader::billingText(BillingType billing)
{
    // The wording belongs to BillingConfig; the current language is not consulted here.
    return BillingConfig::billingTypeArabic(billing);
}

PaymentsHeader::PaymentsHeader(qsizetype payments, qsizetype expenses, BillingType billing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentsHeader"));
    // The band is painted through an event filter on this widget, ahead of its children, so the
    // labels and buttons appear on top of it.
    PaymentsStyle::paintBand(this, Tone::green, 16);
    const AppStrings strings = AppStrings::of();

    auto *title = new QLabel(strings.paymentsAndExpenses());
    title->setObjectName(QStringLiteral("paymentsTitle"));
    StyleRole::set(title, StyleRole::onColorText);
    // Only weight and size are set here; the text colour is left to the role given above.
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 22px;"));
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(true);
    refresh->setIconSize(QSize(22, 22));
    refresh->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    refresh->setToolTip(strings.pick(u"تحديث", u"Refresh") + QStringLiteral(" (F5)"));
    // The accessible name leaves out the key that the tooltip mentions, so a screen reader gets
    // the bare name of the action.
    refresh->setAccessibleName(strings.pick(u"تحديث", u"Refresh"));
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, &PaymentsHeader::refreshClicked);
    auto *titleRow = new QHBoxLayout;
    // The stretch gives the title all the spare width and pushes the refresh button to the far
    // end.
    titleRow->addWidget(title, 1);
    titleRow->addWidget(refresh);

    // 12 payments and 3 expenses read "12 Payments | 3 Expenses" in English.
    const QString count = QString::number(payments) + u' ' + strings.pick(u"دفعة", u"Payments")
        + QStringLiteral(" | ") + QString::number(expenses) + u' ' + strings.pick(u"مصروف", u"Expenses");
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(bandChip(QStringLiteral("paymentsCountPill"), count));
    QLabel *billingChip = bandChip(QStringLiteral("billingChip"), billingText(billing));
    chips->addWidget(billingChip);
    chips->addStretch(1);

    auto *actions = new QWidget;
    auto *flow = new FlowLayout(10, 8);
    // The column below already sets the outer margins; zero here keeps the buttons in line with
    // the title.
    flow->setContentsMargins(0, 0, 0, 0);
    actions->setLayout(flow);
    QPushButton *quick = bandButton(
        QStringLiteral("quickCollectionButton"), QStringLiteral("تحصيل سريع"), AppIcon::money, false);
    // Gives this button an amber fill by replacing the background inside the sheet that bandButton
    // wrote. The search text must match the literal there to the letter: if one is edited alone,
    // nothing is replaced and the button stays translucent white. The border and hover colours
    // have other alpha values, 90 and 64, and are not touched.
    quick->setStyleSheet(quick->styleSheet().replace(
        QStringLiteral("rgba(255, 255, 255, 38)"), QStringLiteral("rgba(245, 158, 11, 90)")));
    QPushButton *expense
        = bandButton(QStringLiteral("recordExpenseButton"), strings.recordExpense(), AppIcon::remove, false);
    QPushButton *payment
        = bandButton(QStringLiteral("recordPaymentButton"), strings.recordPayment(), AppIcon::add, true);
    flow->addWidget(quick);
    flow->addWidget(expense);
    flow->addWidget(payment);
    // clicked carries a checked flag that these signals do not take; Qt drops the extra argument.
    connect(quick, &QPushButton::clicked, this, &PaymentsHeader::quickCollectionClicked);
    connect(expense, &QPushButton::clicked, this, &PaymentsHeader::recordExpenseClicked);
    connect(payment, &QPushButton::clicked, this, &PaymentsHeader::recordPaymentClicked);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addLayout(titleRow);
    column->addLayout(chips);
    column->addWidget(actions);
}
