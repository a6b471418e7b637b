/*
 * Lists the payments it is given in a scrolling side panel, with their number in the heading. The
 * frame and heading are built once; each setPayments() call builds a fresh list widget, with
 * either one row per payment or the empty message, and swaps it into the scroll area. The panel
 * stores no payments: each undo button carries its own copy and sends it out through
 * undoRequested, leaving the undoing to the receiver. A changed payment therefore shows only after
 * the next setPayments() call.
 */
#include "features/payments/presentation/quick_collection/today_log_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/l10n/clock_text.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/wire_formats.h"
#include "features/payments/bloc/quick_fee_rules.h"
#include "features/payments/presentation/quick_collection/quick_desk_style.h"
#include "platform/clock.h"

using QuickDeskStyle::iconLabel;
using QuickDeskStyle::pillStyle;

TodayLogPanel::TodayLogPanel(QWidget *parent)
    : QFrame(parent)
    , m_count(new QLabel)
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("todayLogPanel"));
    StyleRole::set(this, StyleRole::card);
    setFixedWidth(panelWidth);

    auto *column = new QVBoxLayout(this);
    // No side margins here, so that the divider and the scroll area reach the panel's edges; the
    // heading brings its own 16 pixels.
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(16, 0, 16, 0);
    head->setSpacing(8);
    head->addWidget(iconLabel(AppIcon::clock, ToneColors::of(Tone::blue).strong, 22, this));
    auto *title = new QLabel(QStringLiteral("سجل تحصيلات اليوم"));
    title->setObjectName(QStringLiteral("todayLogTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    title->setWordWrap(true);
    // The title takes the spare width and wraps when it is short, which leaves the count beside it
    // its full size.
    head->addWidget(title, 1);
    m_count->setObjectName(QStringLiteral("todayLogCount"));
    m_count->setStyleSheet(pillStyle(ToneColors::of(Tone::blue)));
    head->addWidget(m_count);
    column->addLayout(head);
    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    column->addWidget(divider);
    m_scroll->setObjectName(QStringLiteral("todayLogScroll"));
    // The list widget follows the width and height of the viewport, and scrolling starts once its
    // rows need more height.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);
    // Gives the scroll area its first content, so the panel shows a count of 0 and the empty
    // message until payments arrive.
    setPayments({}, {});
}

int TodayLogPanel::widthFor(int deskWidth)
{
    // The panel takes 9/25, or 36 %, of the desk's width, held between the two limits. The
    // multiplication comes first because 9 / 25 alone is 0 in integers: 1001 gives 9009 / 25 =
    // 360, before the limits apply.
    return std::clamp(deskWidth * 9 / 25, leastPanelWidth, panelWidth);
}

QString TodayLogPanel::timeText(const QDateTime &at)
{
    return ClockText::of(at);
}

// Rows appear in the order of the given list. canUndo is asked once per payment, during this call,
// so a button stays or stays away until the next call even if the answer would change meanwhile.
void TodayLogPanel::setPayments(
    const QList<Payment> &payments, const std::function<bool(const Payment &)> &canUndo)
{
    m_count->setText(QString::number(payments.size()) + QStringLiteral(" عملية"));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("todayLogList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(12, 4, 12, 12);
    column->setSpacing(8);
    if (payments.isEmpty()) {
        column->addWidget(emptyState());
    } else {
        // An empty canUndo means that no row gets an undo button. It is tested first because
        // calling an empty std::function throws.
        for (const Payment &payment : payments)
            column->addWidget(entry(payment, canUndo && canUndo(payment)));
    }
    // The list is stretched to the viewport's height, and this takes up the surplus, so that a few
    // rows stay at the top instead of spreading out.
    column->addStretch(1);
    // setWidget deletes the list it replaces.
    m_scroll->setWidget(list);
}

// Builds one row and returns it without a parent; the list's layout adopts it. The row's object
// name holds the payment's id, which tells the rows apart, while the labels and the button inside
// have the same names in each row.
QWidget *TodayLogPanel::entry(const Payment &payment, bool undoable)
{
    const ToneColors green = ToneColors::of(Tone::green);
    const ToneColors grey = ToneColors::of(Tone::grey);
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("logEntry_") + payment.id);
    StyleRole::set(row, StyleRole::outlinedCard);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(10);
    line->addWidget(iconLabel(AppIcon::check, green.strong, 22, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(payment.studentName);
    name->setObjectName(QStringLiteral("logEntryName"));
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    texts->addWidget(name);
    auto *when = new QHBoxLayout;
    when->setSpacing(4);
    when->addWidget(iconLabel(AppIcon::clock, grey.strong, 14, this));
    auto *time = new QLabel(timeText(QuickFeeRules::dateOf(payment, Clock::instance().now())));
    time->setObjectName(QStringLiteral("logEntryTime"));
    time->setStyleSheet(QStringLiteral("color: %1;").arg(grey.strong.name()));
    when->addWidget(time);
    when->addStretch(1);
    texts->addLayout(when);
    line->addLayout(texts, 1);
    auto *amount = new QLabel(QStringLiteral("+") + WireFormats::realText(QuickFeeRules::shownAmount(payment))
        + QStringLiteral(" ج.م"));
    amount->setObjectName(QStringLiteral("logEntryAmount"));
    amount->setStyleSheet(pillStyle(green));
    line->addWidget(amount);
    if (undoable) {
        auto *undo = new QToolButton;
        undo->setObjectName(QStringLiteral("undoButton"));
        undo->setToolTip(QStringLiteral("تراجع عن التحصيل"));
        undo->setAccessibleName(undo->toolTip());
        undo->setIcon(AppIcons::icon(AppIcon::undo, ToneColors::of(Tone::red).strong));
        undo->setIconSize(QSize(20, 20));
        undo->setAutoRaise(true);
        // The payment is captured by value, because the reference passed in need not last until
        // the click. The connection ends with the button, when the list is replaced.
        connect(undo, &QToolButton::clicked, this, [this, payment] { emit undoRequested(payment); });
        line->addWidget(undo);
    }
    return row;
}

// Stands in the list in place of rows, so the next setPayments() call removes it like them.
QWidget *TodayLogPanel::emptyState()
{
    const ToneColors grey = ToneColors::of(Tone::grey);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("todayLogEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 48, 0, 0);
    column->setSpacing(8);
    QLabel *icon = iconLabel(AppIcon::inbox, grey.strong, 56, this);
    // The column stretches the label to its full width, so the picture has to be centred within
    // the label.
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("لم تتم أي عمليات تحصيل اليوم بعد"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("ستظهر هنا الدفعات فور تسجيلها"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(grey.strong.name()));
    column->addWidget(hint);
    return box;
}
