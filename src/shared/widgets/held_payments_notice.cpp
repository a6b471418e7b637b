/*
 * Turns a list of payments into the wording of one of two looks, chosen at construction. The
 * constructor builds the widgets for that look, setPayments() stores a changed list, and render()
 * rewrites the texts and shows or hides the whole frame. The wording is kept only in the widgets,
 * and text() reads it back from there. A click on the button emits openRequested() and changes
 * nothing here.
 */
#include "shared/widgets/held_payments_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/l10n/clock_text.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "core/utils/wire_formats.h"

HeldPaymentsNotice::HeldPaymentsNotice(Look look, QWidget *parent)
    : QFrame(parent)
    , m_look(look)
    , m_text(new QLabel(this))
    , m_open(new QPushButton(this))
{
    setObjectName(QStringLiteral("heldPaymentsNotice"));
    setAttribute(Qt::WA_StyledBackground);
    const ToneColors orange = ToneColors::of(Tone::orange);
    m_text->setObjectName(QStringLiteral("heldPaymentsText"));
    m_open->setObjectName(QStringLiteral("heldPaymentsOpen"));
    m_open->setCursor(Qt::PointingHandCursor);
    connect(m_open, &QPushButton::clicked, this, &HeldPaymentsNotice::openRequested);

    if (m_look == Look::barButton) {
        // The whole notice is the button: its text names the payment, its tooltip lists them all.
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        m_open->setIcon(AppIcons::icon(AppIcon::warning, orange.onFilled));
        m_open->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; "
                                             "border-radius: 14px; padding: 5px 12px; font-weight: bold; }")
                                  .arg(orange.filled.name(), orange.onFilled.name()));
        row->addWidget(m_open);
        // This label is a child of the frame but in no layout here, so left visible it would be
        // drawn over the button.
        m_text->hide();
    } else {
        // The id selector keeps the border and background on the frame; without it the labels and
        // the button inside would take them too.
        setStyleSheet(QStringLiteral("#heldPaymentsNotice { background-color: %1; border: 2px solid %2; "
                                     "border-radius: 12px; }")
                          .arg(orange.tint.name(), orange.strong.name()));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        auto *icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(AppIcon::warning, 28, orange.strong, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
        m_text->setWordWrap(true);
        // Student names go into this text, so anything in them that looks like markup is shown as
        // typed.
        m_text->setTextFormat(Qt::PlainText);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(m_text, 1);
        row->addWidget(m_open, 0, Qt::AlignVCenter);
    }
    // The list is still empty here, so this first call just hides the notice.
    render();
}

void HeldPaymentsNotice::setPayments(const QList<Payment> &payments)
{
    if (payments == m_payments)
        return;
    m_payments = payments;
    render();
}

QString HeldPaymentsNotice::text() const
{
    // render() leaves the old wording in the widgets when the list becomes empty, so the list has
    // to be checked before they are read.
    if (m_payments.isEmpty())
        return {};
    return m_look == Look::barButton ? m_open->text() + QLatin1Char('\n') + m_open->toolTip()
                                     : m_text->text();
}

QString HeldPaymentsNotice::lineOf(const Payment &payment)
{
    const AppStrings &strings = AppStrings::of();
    const QString name
        = payment.studentName.isEmpty() ? strings.pick(u"طالب", u"A student") : payment.studentName;
    // A paid amount of zero or less gives way to the full amount: paid 0 of 50 shows 50, paid 30
    // of 50 shows 30.
    const double amount = payment.paidAmount > 0 ? payment.paidAmount : payment.amount;
    QString line
        = name + QStringLiteral(" • ") + WireFormats::realText(amount) + strings.pick(u" ج.م", u" EGP");
    if (payment.paidDate)
        line += QStringLiteral(" • ") + ClockText::of(*payment.paidDate);
    return line;
}

void HeldPaymentsNotice::render()
{
    setVisible(!m_payments.isEmpty());
    if (m_payments.isEmpty())
        return;
    const AppStrings &strings = AppStrings::of();
    QStringList lines;
    for (const Payment &payment : std::as_const(m_payments))
        lines.append(lineOf(payment));
    const qsizetype count = m_payments.size();
    // One payment is announced without a number; other counts lead with it, as in "3 payments
    // await your decision".
    const QString title = count == 1
        ? strings.pick(u"دفعة بانتظار قرارك", u"A payment awaits your decision")
        : QString::number(count) + strings.pick(u" دفعات بانتظار قرارك", u" payments await your decision");
    const QString why = strings.pick(
        u"لم يصل رد الخادم عند إرسالها، ولن تُرسل ولن تُحسب في تحصيلات اليوم حتى تقرر في التحصيل السريع.",
        u"The server's answer to its send was lost; it is neither sent nor counted in today's takings "
        u"until you decide in Quick Collection.");
    const QString open = strings.pick(u"فتح التحصيل السريع", u"Open Quick Collection");
    if (m_look == Look::barButton) {
        // The button has room for the first payment only; from two on, " …" tells that the tooltip
        // holds more.
        m_open->setText(
            title + QStringLiteral(": ") + lines.first() + (count > 1 ? QStringLiteral(" …") : QString()));
        m_open->setToolTip(lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + why);
        // The accessible name lists every payment, as the visible text is cut after the first, and
        // ends with what a press does.
        m_open->setAccessibleName(
            title + QStringLiteral(": ") + lines.join(QStringLiteral("، ")) + QStringLiteral(". ") + open);
    } else {
        m_text->setText(title + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + why);
        m_open->setText(open);
        m_open->setAccessibleName(open);
    }
}
