/*
 * Builds three separate widgets from plain data: a month bar, a coloured card with the balance
 * over all months, and a card for one invoice. Each function reads its arguments once and keeps no
 * state, so changed data needs a newly built widget. Control leaves only through the callbacks
 * given for the month arrows and the recalculate button. The helpers in the unnamed namespace make
 * the rows, badges and dividers, and the layouts take ownership of what they return. Object names
 * are set on the parts that carry data, and some style sheets select by them.
 */
#include "features/students/presentation/invoice/invoice_overview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "shared/models/month_names.h"

namespace {

// Returns the text in the language current at the call; a widget already built does not follow a
// later language change.
QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// Hands the same label back so that naming fits inside an addWidget() call.
QLabel *named(QLabel *label, const QString &name)
{
    label->setObjectName(name);
    return label;
}

// The label is a fixed square and scales its pixmap to fill it, so the icon takes up size by size
// whatever pixel dimensions the pixmap has.
QLabel *iconLabel(AppIcon icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, 2.0));
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    return label;
}

// Only the thickness is fixed, at one pixel; the length is left to the layout the divider is put
// in.
QFrame *line(bool vertical = false)
{
    auto *divider = new QFrame;
    StyleRole::set(divider, vertical ? StyleRole::verticalDivider : StyleRole::divider);
    if (vertical)
        divider->setFixedWidth(1);
    else
        divider->setFixedHeight(1);
    return divider;
}

// A pixelSize of 0 leaves the font size out of the style sheet, so the label keeps the size it
// would have anyway. Calling setStyleSheet() on the result later replaces the bold rule as well.
QLabel *bold(const QString &text, int pixelSize = 0)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(pixelSize > 0 ? QStringLiteral("font-weight: bold; font-size: %1px;").arg(pixelSize)
                                       : QStringLiteral("font-weight: bold;"));
    return label;
}

// How one invoice status is shown; statusBadge() takes both the tint behind the badge and the deep
// colour of its icon and text from the tone.
struct Badge
{
    QString text;
    AppIcon icon;
    Tone tone;
};

// The comparison is exact and case-sensitive. A status outside the three listed, an empty one
// included, is shown as unpaid, so a new status needs its own branch to look different.
Badge badgeOf(const QString &status)
{
    if (status == u"paid")
        return { pick(u"مدفوع", u"Paid"), AppIcon::check, Tone::green };
    if (status == u"partial")
        return { pick(u"جزئي", u"Partial"), AppIcon::calendar, Tone::orange };
    if (status == u"overdue")
        return { pick(u"متأخر", u"Overdue"), AppIcon::error, Tone::red };
    return { pick(u"غير مسدد", u"Unpaid"), AppIcon::error, Tone::orange };
}

QWidget *statusBadge(const QString &status)
{
    const Badge badge = badgeOf(status);
    const ToneColors colors = ToneColors::of(badge.tone);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("invoiceStatusBadge"));
    // The selector names the box because QLabel derives from QFrame: a bare QFrame rule would also
    // give the icon and text labels inside their own background and rounded corners.
    box->setStyleSheet(QStringLiteral("QFrame#invoiceStatusBadge { background: %1; border-radius: 10px; }")
                           .arg(colors.tint.name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    row->addWidget(iconLabel(badge.icon, colors.deep, 14));
    auto *text = named(new QLabel(badge.text), QStringLiteral("invoiceStatusText"));
    text->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; background: transparent;").arg(colors.deep.name()));
    row->addWidget(text);
    return box;
}

// One total: its label and its amount, with the paid row's "-" and the remaining row's colour.
QHBoxLayout *totalRow(const QString &label, double amount, const QString &name, bool isHighlighted = false,
    bool isPositive = false)
{
    QString text = FormUtils::wholeCurrency(amount);
    QString style = isHighlighted ? QStringLiteral("font-weight: bold; font-size: 17px;") : QString();
    // The minus marks money taken off the total and appears only for a real payment: 200 paid is
    // shown as a green amount with "-" in front, while 0 paid stays plain and uncoloured.
    if (isPositive && amount > 0) {
        text = QStringLiteral("-") + text;
        style += QStringLiteral("color: %1;").arg(ToneColors::of(Tone::green).strong.name());
    }
    // Red while something is still owed, green at zero or below. This colour is appended last, so
    // it would win over the green above if a row ever set both flags; the calls in invoiceCard()
    // set at most one.
    if (isHighlighted)
        style += QStringLiteral("color: %1;")
                     .arg(ToneColors::of(amount > 0 ? Tone::red : Tone::green).strong.name());
    auto *title = new QLabel(label);
    if (isHighlighted)
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    auto *value = named(new QLabel(text), name);
    value->setStyleSheet(style);
    auto *row = new QHBoxLayout;
    row->addWidget(title, 1);
    row->addWidget(value);
    return row;
}

// The index goes into the object name only, which keeps rows apart even when two items have the
// same course and group.
QWidget *itemRow(const InvoiceItem &item, int index)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("invoiceItem_%1").arg(index));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(AppIcon::book, ToneColors::of(Tone::blue).strong, 22), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The generic word stands in only when the course name is absent; a name that is present but
    // empty is shown as it is.
    texts->addWidget(bold(item.courseName.value_or(pick(u"مادة", u"Subject"))));
    if (!item.groupName.isEmpty()) {
        auto *groupLabel = new QLabel(item.groupName);
        StyleRole::set(groupLabel, StyleRole::mutedText);
        texts->addWidget(groupLabel);
    }
    // A missing factor or a factor of 1 means full price and gets no tag. The number shown is the
    // factor itself, not the reduction: 0.75 gives 75%, not 25%.
    if (item.prorationFactor && *item.prorationFactor < 1) {
        const ToneColors orange = ToneColors::of(Tone::orange);
        const QString percent = QString::number(FormUtils::wholePart(*item.prorationFactor * 100));
        QLabel *prorated
            = InvoiceOverview::tag(pick(u"سعر مخفض لتأخر التسجيل (", u"Reduced price for late enrolment (")
                    + percent + QStringLiteral("%)"),
                orange.deep, orange.tint);
        prorated->setObjectName(QStringLiteral("prorationTag"));
        texts->addWidget(prorated, 0, Qt::AlignLeading);
    }
    layout->addLayout(texts, 1);
    // An item without an amount is shown as zero, so the amount column is filled in each row.
    layout->addWidget(
        named(bold(FormUtils::wholeCurrency(item.amount.value_or(0))), QStringLiteral("invoiceItemAmount")));
    return row;
}

// Explains an empty item list by the total: a positive total with no subjects must come from
// something else, and saying only "no subjects" would leave the amount unexplained.
QWidget *noItems(double total)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 16, 0, 16);
    const ToneColors grey = ToneColors::of(Tone::grey);
    column->addWidget(
        iconLabel(total > 0 ? AppIcon::money : AppIcon::inbox, grey.strong, 40), 0, Qt::AlignCenter);
    auto *text = named(new QLabel(total > 0 ? pick(u"لا توجد مواد (المبلغ المستحق رصيد مرحل أو رسوم أخرى)",
                                      u"No subjects (the amount due is a carried balance or other fees)")
                                            : pick(u"لا توجد مواد مسجلة", u"No subjects registered")),
        QStringLiteral("invoiceNoItemsText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    StyleRole::set(text, StyleRole::mutedText);
    column->addWidget(text);
    return box;
}

// One figure of the balance card, label above amount. It formats what it is given and cannot mark
// a figure as unknown, so balanceSummary() calls it only after its check of balance.known.
QWidget *balanceItem(const QString &label, double amount, const QString &name)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *title = new QLabel(label);
    title->setAlignment(Qt::AlignCenter);
    StyleRole::set(title, StyleRole::onColorSoftText);
    auto *value = named(bold(FormUtils::wholeCurrency(amount), 18), name);
    value->setAlignment(Qt::AlignCenter);
    StyleRole::set(value, StyleRole::onColorText);
    column->addWidget(title);
    column->addWidget(value);
    return box;
}

} // namespace

// QColor::name() writes #rrggbb without alpha, so a translucent tint would come out opaque. The
// label has no object name; a caller that needs one sets it, as itemRow() does.
QLabel *InvoiceOverview::tag(const QString &text, const QColor &strong, const QColor &tint)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px; font-size: 12px;")
            .arg(strong.name(), tint.name()));
    return label;
}

// Does no date arithmetic: a click only runs the callback, and the label keeps the month and year
// it was built with. Both callbacks must hold a function, since calling an empty std::function
// throws.
QWidget *InvoiceOverview::monthSelector(
    int month, int year, const std::function<void()> &previous, const std::function<void()> &next)
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("monthSelector"));
    StyleRole::set(bar, StyleRole::card);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    // The start of the line points back: right in Arabic, left in English.
    const bool rightToLeft = AppStrings::of().isArabic();
    const auto arrowButton = [](const QString &name, Qt::ArrowType arrow, const QString &tip) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setArrowType(arrow);
        button->setToolTip(tip);
        // An arrow alone: what its tooltip says is what a screen reader says of it.
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        return button;
    };
    // A horizontal layout mirrors its order in a right-to-left interface, but an explicit arrow
    // type does not turn with it. The arrows are therefore swapped by hand while the order of
    // adding stays back, label, forward.
    QToolButton *back = arrowButton(QStringLiteral("previousMonthButton"),
        rightToLeft ? Qt::RightArrow : Qt::LeftArrow, pick(u"الشهر السابق", u"Previous month"));
    QToolButton *forward = arrowButton(QStringLiteral("nextMonthButton"),
        rightToLeft ? Qt::LeftArrow : Qt::RightArrow, pick(u"الشهر التالي", u"Next month"));
    QLabel *label = named(
        bold(MonthNames::localName(month) + u' ' + QString::number(year), 17), QStringLiteral("monthLabel"));
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(back);
    row->addWidget(label, 1);
    row->addWidget(forward);
    // The bar is the context object, so the connections end with it and the callbacks cannot run
    // after it is destroyed.
    QObject::connect(back, &QToolButton::clicked, bar, previous);
    QObject::connect(forward, &QToolButton::clicked, bar, next);
    return bar;
}

// The known flag is tested before the amount in each choice below; tone, property and pill text
// repeat the same three-way decision and have to change together. A negative balance counts as
// settled: -50 gives a green card.
QWidget *InvoiceOverview::balanceSummary(const StudentBalance &balance)
{
    const double owed = balance.balance;
    // Figures the backend did not give are not a settled account: the card says they are not known
    // instead of "settled" over zeros.
    const Tone tone = !balance.known ? Tone::grey : owed > 0 ? Tone::orange : Tone::green;
    const ToneColors colors = ToneColors::of(tone);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("balanceSummary"));
    // Exposes the chosen colour as a string on the widget, where it can be read without parsing
    // the style sheet.
    card->setProperty("tone",
        !balance.known ? QStringLiteral("grey")
            : owed > 0 ? QStringLiteral("orange")
                       : QStringLiteral("green"));
    // Shades from the top left corner to the bottom right; darker(118) divides the brightness by
    // 1.18, leaving about 85% of it. Selecting by name keeps the gradient off the labels and
    // dividers inside, which are QFrames too.
    card->setStyleSheet(
        QStringLiteral("QFrame#balanceSummary { border-radius: 14px; background: qlineargradient(x1:0, "
                       "y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(colors.filled.name(), colors.filled.darker(118).name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    QLabel *title = bold(pick(u"إجمالي مديونية الطالب (كل الشهور)", u"Student's total balance (all months)"));
    StyleRole::set(title, StyleRole::onColorText);
    header->addWidget(title, 1);
    const QString state = !balance.known ? pick(u"غير متاح الآن", u"Not available now")
        : owed > 0                       ? pick(u"عليه مديونية", u"Has debt")
                                         : pick(u"خالص", u"Settled");
    QLabel *pill = named(new QLabel(state), QStringLiteral("balancePill"));
    StyleRole::set(pill, StyleRole::onColorTile);
    pill->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px 10px; border-radius: 10px;"));
    header->addWidget(pill);
    column->addLayout(header);

    // Returns before any figure is added, so an unknown balance leaves no balanceTotalDue,
    // balanceTotalPaid or balanceRemaining label in the card, and no zero that could be taken for
    // a real amount.
    if (!balance.known) {
        QLabel *note
            = named(new QLabel(pick(u"تعذر قراءة رصيد الطالب من الخادم الآن؛ فاتورة الشهر أدناه كما هي.",
                        u"The student's balance could not be read from the server now; the month's "
                        u"invoice below is as shown.")),
                QStringLiteral("balanceUnknownNote"));
        note->setWordWrap(true);
        StyleRole::set(note, StyleRole::onColorSoftText);
        column->addWidget(note);
        return card;
    }
    auto *figures = new QHBoxLayout;
    // The three figures share a stretch of 1 and the dividers have none, so the spare width is
    // divided evenly among the figures.
    figures->addWidget(
        balanceItem(pick(u"الإجمالي", u"Total"), balance.totalDue, QStringLiteral("balanceTotalDue")), 1);
    figures->addWidget(line(true));
    figures->addWidget(
        balanceItem(pick(u"المدفوع", u"Paid"), balance.totalPaid, QStringLiteral("balanceTotalPaid")), 1);
    figures->addWidget(line(true));
    figures->addWidget(
        balanceItem(pick(u"المتبقي", u"Remaining"), owed, QStringLiteral("balanceRemaining")), 1);
    column->addLayout(figures);
    return card;
}

// Shows the invoice's own figures without checking them against each other: the items are not
// summed. The recalculate callback must hold a function, and it runs without changing this card.
QWidget *InvoiceOverview::invoiceCard(const StudentInvoice &invoice, const std::function<void()> &recalculate)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("invoiceCard"));
    StyleRole::set(card, StyleRole::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->addWidget(iconLabel(AppIcon::money, ToneColors::of(Tone::blue).strong, 24));
    header->addWidget(bold(pick(u"تفاصيل الفاتورة", u"Invoice details"), 16), 1);
    header->addWidget(statusBadge(invoice.status));
    auto *recalc = new QToolButton;
    recalc->setObjectName(QStringLiteral("recalculateInvoiceButton"));
    recalc->setToolTip(pick(u"إعادة حساب الفاتورة", u"Recalculate invoice"));
    // The button shows only an icon, so its tooltip doubles as the name a screen reader announces;
    // it has to be read after setToolTip().
    recalc->setAccessibleName(recalc->toolTip());
    recalc->setIcon(AppIcons::icon(AppIcon::refresh, ToneColors::of(Tone::blue).strong));
    recalc->setIconSize(QSize(20, 20));
    recalc->setAutoRaise(true);
    QObject::connect(recalc, &QToolButton::clicked, card, recalculate);
    header->addWidget(recalc);
    column->addLayout(header);
    column->addWidget(line());

    const QList<InvoiceItem> &items = invoice.items;
    const double total = invoice.totalAmount;
    if (items.isEmpty())
        column->addWidget(noItems(total));
    // A divider goes before each item but the first: three items get two, and the lines outside
    // the loop close the list at both ends. An empty list skips the loop and shows only the
    // noItems() text.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            column->addWidget(line());
        column->addWidget(itemRow(items[i], int(i)));
    }

    column->addWidget(line());
    column->addLayout(
        totalRow(pick(u"إجمالي الفاتورة", u"Invoice total"), total, QStringLiteral("invoiceTotal")));
    // The two flags are isHighlighted and isPositive, in that order: the paid row is plain with a
    // minus, and the remaining row below is large and coloured.
    column->addLayout(
        totalRow(pick(u"المدفوع", u"Paid"), invoice.paidAmount, QStringLiteral("invoicePaid"), false, true));
    column->addWidget(line());
    // Remaining is taken as delivered, not worked out as total minus paid, so a difference between
    // the three figures would be visible here.
    column->addLayout(totalRow(
        pick(u"المتبقي", u"Remaining"), invoice.remaining, QStringLiteral("invoiceRemaining"), true));
    return card;
}
