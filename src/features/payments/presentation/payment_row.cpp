/*
 * Builds one row of the payment list from a Payment and reports a click on its record button
 * through recordRequested. The payment's status drives the look: its tone colours the avatar, the
 * paid figure and the pill, and any status but paid adds the button. The row keeps its own copy of
 * the payment because the click comes long after the constructor's reference may have ended. The
 * contents are set once, so a changed payment needs a new row.
 */
#include "features/payments/presentation/payment_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "features/payments/presentation/payment_texts.h"
#include "features/payments/presentation/payments_style.h"

namespace {

// Gives a text cell its object name and the shared alignment. The label has no parent yet; the
// caller must put it into a layout that ends up on the row.
QLabel *cellLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(PaymentsStyle::cellAlignment());
    return label;
}

} // namespace

QString PaymentRow::initials(const QString &name)
{
    // Trimming first keeps blanks out of the avatar: " Mona " gives "Mo", a name of blanks gives
    // "?", and a name of one letter gives just that letter.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(2);
}

PaymentRow::PaymentRow(const Payment &payment, QWidget *parent)
    : QWidget(parent)
    , m_payment(payment)
{
    setObjectName(QStringLiteral("paymentRow_") + payment.id);
    const AppStrings strings = AppStrings::of();
    const ToneColors tone = ToneColors::of(PaymentsStyle::statusTone(payment.status));

    auto *avatar = new QLabel(initials(payment.studentName));
    avatar->setObjectName(QStringLiteral("paymentAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    // The radius of 18 in the style sheet is half of this side, which makes the square a circle;
    // change the two together.
    avatar->setFixedSize(36, 36);
    avatar->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 18px; font-weight: bold; }")
            .arg(tone.tint.name(), tone.strong.name()));
    auto *name = cellLabel(QStringLiteral("paymentStudent"),
        payment.studentName.isEmpty() ? QStringLiteral("Unknown") : payment.studentName);
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    name->setMinimumWidth(80);
    // A long name takes a second line in a narrow window rather than losing its end.
    name->setWordWrap(true);
    auto *student = new QHBoxLayout;
    student->setSpacing(10);
    student->addWidget(avatar);
    student->addWidget(name, 1);

    // Due 100.50 with 50.75 paid reads "50/100".
    auto *paid = cellLabel(QStringLiteral("paymentAmount"),
        QString::number(FormUtils::wholePart(payment.paidAmount)) + u'/'
            + QString::number(FormUtils::wholePart(payment.amount)));
    paid->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(tone.strong.name()));
    auto *amount = new QVBoxLayout;
    amount->setSpacing(2);
    amount->addWidget(paid);
    // A payment settled in full or overpaid gets no second line. The difference is taken before
    // the cut, so 100.50 less 50.75 is 49.75 and shows as 49, not as 100 less 50.
    if (payment.amount > payment.paidAmount) {
        auto *remaining = cellLabel(QStringLiteral("paymentRemaining"),
            strings.remaining() + QStringLiteral(": ")
                + QString::number(FormUtils::wholePart(payment.amount - payment.paidAmount)));
        StyleRole::set(remaining, StyleRole::mutedText);
        remaining->setStyleSheet(QStringLiteral("font-size: 11px;"));
        amount->addWidget(remaining);
    }
    auto *amountBox = new QWidget;
    amountBox->setFixedWidth(amountWidth);
    amountBox->setLayout(amount);
    // A layout set on a widget gets the style's default margins; at zero the figures start at the
    // edge of their column.
    amount->setContentsMargins(0, 0, 0, 0);

    auto *month = cellLabel(QStringLiteral("paymentMonth"), payment.month);
    month->setFixedWidth(monthWidth);
    auto *method = cellLabel(QStringLiteral("paymentMethod"), PaymentTexts::method(payment.method));
    method->setFixedWidth(methodWidth);

    QLabel *status = PaymentsStyle::pill(
        PaymentTexts::status(payment.status), PaymentsStyle::statusTone(payment.status));
    status->setObjectName(QStringLiteral("paymentStatus"));
    auto *statusBox = new QHBoxLayout;
    statusBox->setContentsMargins(0, 0, 0, 0);
    statusBox->addWidget(status, 0, Qt::AlignVCenter);
    statusBox->addStretch(1);
    auto *statusCell = new QWidget;
    statusCell->setFixedWidth(statusWidth);
    statusCell->setLayout(statusBox);

    // The cell is there for paid rows too, empty, so that the columns before it keep their place.
    auto *action = new QWidget;
    action->setFixedWidth(actionWidth);
    if (payment.status != PaymentStatus::paid) {
        auto *record = new QToolButton(action);
        record->setObjectName(QStringLiteral("recordPaymentAction"));
        record->setAutoRaise(true);
        record->setIconSize(QSize(24, 24));
        record->setIcon(AppIcons::icon(AppIcon::add, ToneColors::of(Tone::green).strong));
        record->setToolTip(strings.recordPayment());
        record->setCursor(Qt::PointingHandCursor);
        // No layout manages the button, so it is placed by hand: 36 pixels in a cell of 44 leave 4
        // on each side, which also looks the same in a right-to-left window.
        record->setGeometry(4, 0, 36, 36);
        // The signal passes a reference to the row's member; a receiver that needs the payment
        // after the row is deleted must copy it.
        connect(record, &QToolButton::clicked, this, [this] { emit recordRequested(m_payment); });
    }
    // Without a layout the cell does not know the height of its button; this minimum keeps the
    // button from being cut off.
    action->setMinimumHeight(36);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addLayout(student, 1);
    row->addWidget(amountBox);
    row->addWidget(month);
    row->addWidget(method);
    row->addWidget(statusCell);
    row->addWidget(action);
}
