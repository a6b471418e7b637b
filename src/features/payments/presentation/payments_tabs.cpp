/*
 * Builds a card with two tab headers above a stacked widget, one page for payments and one for
 * expenses, from the single state given to the constructor. Nothing here refreshes the badges,
 * chips or rows afterwards, so a changed state needs a new widget. A click on a tab header
 * switches the page and then reports the choice, while chip clicks and row requests only leave as
 * signals. Both lists go through LazyRowList, which gets a row count and a function that builds
 * the row at an index.
 */
#include "features/payments/presentation/payments_tabs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/payments/presentation/expense_row.h"
#include "features/payments/presentation/lazy_row_list.h"
#include "features/payments/presentation/payment_row.h"
#include "features/payments/presentation/payments_style.h"

namespace {

// Both pages get this one height in pixels, so switching tabs or showing an empty state leaves the
// height of the card unchanged.
constexpr int viewsHeight = 460;

// `name` becomes the suffix of the button's object name, and an empty `status` stands for the chip
// that lifts the filter.
struct Chip
{
    const char *name;
    std::optional<PaymentStatus> status;
    Tone tone;
};

// A width of 0 leaves the cell to the layout's stretch. A positive width fixes it, and callers
// pass the row class's own column width so that heading and column share one number.
QLabel *headerCell(const QString &text, int width = 0)
{
    auto *label = new QLabel(text);
    StyleRole::set(label, StyleRole::mutedText);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    label->setAlignment(PaymentsStyle::cellAlignment());
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

// Each pair is a label and its stretch factor: 0 for a column of fixed width, 1 for the one that
// takes the remaining room. The labels arrive without a parent, and adding them to the layout
// hands them to the row.
QWidget *headerRow(const QList<QPair<QLabel *, int>> &cells)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // The list below keeps a scroll bar at its end: the fixed columns stand clear of it here too.
    const int scrollBar = row->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    layout->setContentsMargins(12, 8, 12 + scrollBar, 8);
    layout->setSpacing(8);
    for (const auto &[cell, stretch] : cells)
        layout->addWidget(cell, stretch);
    return row;
}

} // namespace

// The starting tab is applied with select() rather than through a click, so building the widget
// does not emit tabChosen.
PaymentsTabs::PaymentsTabs(const PaymentsState &state, Tab current, QWidget *parent)
    : QWidget(parent)
    , m_current(current)
{
    setObjectName(QStringLiteral("paymentsTabs"));
    StyleRole::set(this, StyleRole::card);
    const AppStrings strings = AppStrings::of();

    // The badge counts the payments left after the filter, not the whole list: with 40 payments of
    // which 6 pass the filter it shows 6. The expenses badge counts the full expense list.
    QWidget *paymentsTabFrame = tabButton(paymentsTab, QStringLiteral("paymentsTab"), AppIcon::money,
        strings.payments(), state.filteredPayments.size());
    QWidget *expensesTabFrame = tabButton(expensesTab, QStringLiteral("expensesTab"), AppIcon::inbox,
        strings.expenses(), state.expenses.size());
    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->addWidget(paymentsTabFrame, 1);
    bar->addWidget(expensesTabFrame, 1);

    m_views = new QStackedWidget;
    m_views->setFixedHeight(viewsHeight);
    // The order of these two calls must follow the values of Tab, because select() uses int(tab)
    // as the stack index: paymentsTab is 0 and expensesTab is 1.
    m_views->addWidget(buildPaymentsTab(state));
    m_views->addWidget(buildExpensesTab(state));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addLayout(bar);
    column->addWidget(m_views);
    // This comes last because select() dereferences both tab buttons, their parent frames and
    // m_views.
    select(current);
}

// Creates one tab header and stores its button in the member that belongs to `tab`. From the name
// "paymentsTab" it derives "paymentsTabFrame", "paymentsTabButton" and "paymentsTabBadge".
// select() finds its way by these suffixes and by the button being a direct child of the frame, so
// a change to either must be made in both places.
QWidget *PaymentsTabs::tabButton(
    Tab tab, const QString &name, AppIcon icon, const QString &text, qsizetype count)
{
    // The tab is a frame holding a flat button (icon and title) and the count badge beside it.
    auto *frame = new QFrame;
    frame->setObjectName(name + QStringLiteral("Frame"));
    // The icon is kept on the frame as an int, so that select() can draw it again in another
    // colour without being told which icon belongs to which tab.
    frame->setProperty("tabIcon", int(icon));
    auto *button = new QPushButton(text);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    auto *badge = new QLabel(QString::number(count));
    badge->setObjectName(name + QStringLiteral("Badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setMinimumWidth(26);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 4, 14, 4);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(button);
    row->addWidget(badge);
    row->addStretch(1);
    // select() runs before the signal, so a listener that asks current() already gets the new tab.
    // A click on the tab that is already open emits the signal as well.
    connect(button, &QPushButton::clicked, this, [this, tab] {
        select(tab);
        emit tabChosen(tab);
    });
    (tab == paymentsTab ? m_paymentsButton : m_expensesButton) = button;
    return frame;
}

// Shows a tab without emitting anything. Both headers are styled on each call, because the one
// that loses the selection has to go back to its grey look.
void PaymentsTabs::select(Tab tab)
{
    m_current = tab;
    m_views->setCurrentIndex(int(tab));
    const ToneColors grey = ToneColors::of(Tone::grey);
    for (QPushButton *button : { m_paymentsButton, m_expensesButton }) {
        const bool selected = button == (tab == paymentsTab ? m_paymentsButton : m_expensesButton);
        const QColor text = selected ? QColor(Qt::white) : grey.strong;
        // The cast relies on tabButton(), where the layout of the QFrame makes that frame the
        // button's parent.
        auto *frame = static_cast<QFrame *>(button->parentWidget());
        // The rule is tied to the frame's object name. A bare QFrame rule would reach the badge
        // too, since QLabel derives from QFrame.
        frame->setStyleSheet(selected
                ? QStringLiteral("QFrame#%1 { border: none; border-radius: 12px; background: "
                                 "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #059669, stop:1 #047857); }")
                      .arg(frame->objectName())
                : QStringLiteral("QFrame#%1 { border: none; border-radius: 12px; background: transparent; }")
                      .arg(frame->objectName()));
        // The icon is a picture drawn in a given colour and does not follow the style sheet, so it
        // is made anew in the text colour at every change.
        button->setIcon(AppIcons::icon(AppIcon(frame->property("tabIcon").toInt()), text));
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: bold; background: transparent; "
                           "border: none; padding: 8px 4px; }")
                .arg(text.name()));
        // "Button" has six letters: "paymentsTabButton" is cut to "paymentsTab", and adding
        // "Badge" gives the name of the label to look up. The result of findChild() is used
        // without a null check, so the names set in tabButton() must keep this pattern.
        const QString name = button->objectName().chopped(6);
        frame->findChild<QLabel *>(name + QStringLiteral("Badge"))
            ->setStyleSheet(selected
                    ? QStringLiteral("color: #047857; background: white; border-radius: 10px; "
                                     "padding: 1px 7px; font-weight: bold;")
                    : QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 1px "
                                     "7px; font-weight: bold;")
                          .arg(grey.deep.name(), grey.tint.name()));
    }
}

// The chips and headings are added before the check for an empty list, so a filter that matches
// nothing can still be changed from here.
QWidget *PaymentsTabs::buildPaymentsTab(const PaymentsState &state)
{
    const AppStrings strings = AppStrings::of();
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("paymentsTabView"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(buildFilterRow(state));
    column->addWidget(headerRow({
        { headerCell(strings.student()), 1 },
        { headerCell(strings.pick(u"المبلغ", u"Amount"), PaymentRow::amountWidth), 0 },
        { headerCell(strings.month(), PaymentRow::monthWidth), 0 },
        { headerCell(strings.pick(u"طريقة الدفع", u"Payment Method"), PaymentRow::methodWidth), 0 },
        { headerCell(strings.pick(u"الحالة", u"Status"), PaymentRow::statusWidth), 0 },
        { headerCell(QString(), PaymentRow::actionWidth), 0 },
    }));
    if (state.filteredPayments.isEmpty()) {
        column->addWidget(emptyState(QStringLiteral("paymentsEmptyState"), AppIcon::money,
                              strings.pick(u"لا توجد مدفوعات", u"No payments")),
            1);
        return tab;
    }
    // The row function keeps its own copy of the list and so does not depend on `state`, a
    // reference that need only live through the constructor. QList shares its data between copies,
    // which makes this cheap.
    const QList<Payment> payments = state.filteredPayments;
    auto *list = new LazyRowList(int(payments.size()), [this, payments](int index) -> QWidget * {
        auto *row = new PaymentRow(payments[index]);
        // The signal is passed straight on, so the owner listens to this widget and needs no
        // knowledge of the rows.
        connect(row, &PaymentRow::recordRequested, this, &PaymentsTabs::recordRequested);
        return row;
    });
    list->setObjectName(QStringLiteral("paymentsList"));
    column->addWidget(list, 1);
    return tab;
}

// The chips show the filter held in the state and do not filter anything themselves. A click
// reports the wanted status, and the rows change once the owner builds new tabs from the filtered
// state.
QWidget *PaymentsTabs::buildFilterRow(const PaymentsState &state)
{
    const AppStrings strings = AppStrings::of();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::filter, 18, ToneColors::of(Tone::grey).strong, devicePixelRatioF()));
    layout->addWidget(icon);
    layout->addWidget(headerCell(strings.pick(u"فلتر:", u"Filter:")));
    const Chip chips[] = {
        { "all", std::nullopt, Tone::purple },
        { "paid", PaymentStatus::paid, Tone::green },
        { "partial", PaymentStatus::partial, Tone::orange },
        { "overdue", PaymentStatus::overdue, Tone::red },
    };
    for (const Chip &chip : chips) {
        // A status that is neither paid nor partial gets the overdue label, so a chip for a
        // further status needs its own branch here.
        const QString text = chip.status
            ? (*chip.status == PaymentStatus::paid           ? strings.paid()
                    : *chip.status == PaymentStatus::partial ? strings.partial()
                                                             : strings.pick(u"متأخر", u"Overdue"))
            : strings.all();
        auto *button = new QPushButton(text);
        button->setObjectName(QStringLiteral("filterChip_") + QLatin1String(chip.name));
        button->setCursor(Qt::PointingHandCursor);
        // Two empty optionals compare equal, so the "all" chip is selected when no filter is set.
        // With the filter at paid, only the chip holding paid matches.
        const bool selected = state.statusFilter == chip.status;
        button->setCheckable(true);
        button->setChecked(selected);
        PaymentsStyle::styleChip(button, chip.tone, selected);
        // The optional is flattened to an int for the signal, and PaymentsView turns a negative
        // number back into an empty filter.
        const int status = chip.status ? int(*chip.status) : -1;
        connect(button, &QPushButton::clicked, this, [this, status] { emit filterChosen(status); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return row;
}

// Has the same build as the payments tab, with a title in place of the chips. The expenses are
// shown without a filter.
QWidget *PaymentsTabs::buildExpensesTab(const PaymentsState &state)
{
    const AppStrings strings = AppStrings::of();
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("expensesTabView"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(4, 4, 4, 4);
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::inbox, 20, ToneColors::of(Tone::red).strong, devicePixelRatioF()));
    auto *titleText = new QLabel(strings.pick(u"سجل المصروفات", u"Expenses Log"));
    titleText->setObjectName(QStringLiteral("expensesLogTitle"));
    titleText->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(titleText, 1);
    column->addWidget(title);

    // The empty first cell moves the title heading in by 28 pixels: its own 20 and the row's
    // spacing of 8.
    auto *spacer = new QLabel;
    spacer->setFixedWidth(20);
    column->addWidget(headerRow({
        { spacer, 0 },
        { headerCell(strings.expenseTitle()), 1 },
        { headerCell(strings.pick(u"المبلغ", u"Amount"), ExpenseRow::amountWidth), 0 },
        { headerCell(strings.expenseCategory(), ExpenseRow::categoryWidth), 0 },
        { headerCell(strings.paymentMethod(), ExpenseRow::methodWidth), 0 },
        { headerCell(strings.pick(u"التاريخ", u"Date"), ExpenseRow::dateWidth), 0 },
    }));
    if (state.expenses.isEmpty()) {
        column->addWidget(emptyState(QStringLiteral("expensesEmptyState"), AppIcon::inbox,
                              strings.pick(u"لا توجد مصروفات", u"No expenses")),
            1);
        return tab;
    }
    // Copied for the same reason as the payments list. The function does not capture `this`,
    // because no signal of an expense row is passed on.
    const QList<Expense> expenses = state.expenses;
    auto *list = new LazyRowList(
        int(expenses.size()), [expenses](int index) -> QWidget * { return new ExpenseRow(expenses[index]); });
    list->setObjectName(QStringLiteral("expensesList"));
    column->addWidget(list, 1);
    return tab;
}

// The stretches above and below keep the icon and text in the vertical middle of whatever height
// the page gives the box. The text label is named after the box with "Text" added.
QWidget *PaymentsTabs::emptyState(const QString &name, AppIcon icon, const QString &text)
{
    const QColor grey = ToneColors::of(Tone::grey).strong;
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(AppIcons::pixmap(icon, 56, grey));
    iconLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(iconLabel);
    auto *label = new QLabel(text);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(grey.name()));
    column->addWidget(label);
    column->addStretch(1);
    return box;
}
