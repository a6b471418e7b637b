/*
 * Builds the discount card for a student's invoice, together with the line about siblings. Whether
 * the discount amount is above zero decides the whole look: a plain card that offers to add a
 * discount, or a green-bordered one with a strip showing the amount, its notes and a remove
 * button. The card changes no invoice itself; clicks go to the `edit` and `remove` callbacks. It
 * is drawn from the invoice as passed in, so showing a changed discount takes a new card.
 */
#include "features/students/presentation/invoice/invoice_discount_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// The pixmap is requested at a fixed ratio of 2.0 rather than that of a screen, since no widget is
// at hand to ask. The fixed size and scaled contents then fit it into `size` logical pixels.
QLabel *iconLabel(AppIcon icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, 2.0));
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    return label;
}

} // namespace

// Only a count of exactly 1 takes the singular: 1 gives "1 sibling enrolled" and 3 gives "3
// siblings enrolled". The Arabic sentence chooses its noun the same way and puts the number in
// brackets after it.
QString InvoiceDiscountSection::siblingLine(int siblingCount)
{
    const QString count = QString::number(siblingCount);
    if (!AppStrings::of().isArabic()) {
        return QStringLiteral("%1 %2 enrolled at the centre → eligible for a sibling discount")
            .arg(count, siblingCount == 1 ? QStringLiteral("sibling") : QStringLiteral("siblings"));
    }
    return QStringLiteral("يوجد ") + (siblingCount == 1 ? QStringLiteral("شقيق") : QStringLiteral("أشقاء"))
        + QStringLiteral(" (") + count + QStringLiteral(") مسجل في المركز ← يستحق خصم توأم");
}

// Returns null for an invoice without an id, so the caller must check before adding the card to a
// layout. A card that is returned has no parent yet and belongs to the caller until something
// adopts it.
QWidget *InvoiceDiscountSection::discountCard(const StudentInvoice &invoice, const SiblingInfo &siblingInfo,
    const std::function<void()> &edit, const std::function<void(const QString &)> &remove)
{
    if (invoice.invoiceId.isEmpty())
        return nullptr;
    const double discount = invoice.discountAmount;
    const bool applied = discount > 0;
    const ToneColors green = ToneColors::of(Tone::green);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("discountSection"));
    StyleRole::set(card, StyleRole::card);
    // The selector names this one frame. QLabel is a QFrame too, so a rule without the name would
    // put the border around the labels, divider and strip inside as well.
    if (applied)
        card->setStyleSheet(
            QStringLiteral("QFrame#discountSection { border: 1.5px solid %1; }").arg(green.strong.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 12, 18, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(
        iconLabel(AppIcon::priceTag, applied ? green.strong : ToneColors::of(Tone::grey).strong, 24), 0,
        Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(pick(u"الخصومات والإعفاءات", u"Discounts and exemptions"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    titles->addWidget(title);
    // The sibling line depends on `siblingInfo` alone and appears whether or not a discount is
    // applied.
    if (siblingInfo.hasSiblings) {
        auto *siblings = new QLabel(siblingLine(siblingInfo.siblingCount));
        siblings->setObjectName(QStringLiteral("siblingLine"));
        siblings->setWordWrap(true);
        siblings->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::purple).strong.name()));
        titles->addWidget(siblings);
    }
    header->addLayout(titles, 1);
    auto *open = new QPushButton(applied ? pick(u"تعديل", u"Edit") : pick(u"إضافة خصم", u"Add discount"));
    open->setObjectName(QStringLiteral("openDiscountSheetButton"));
    open->setIcon(AppIcons::icon(applied ? AppIcon::edit : AppIcon::add, ToneColors::of(Tone::blue).strong));
    StyleRole::set(open, StyleRole::textButton);
    // The callback is copied into the connection, and `card` as context ends that connection when
    // the card is destroyed. `edit` must hold a function, since calling an empty std::function
    // throws.
    QObject::connect(open, &QPushButton::clicked, card, edit);
    header->addWidget(open, 0, Qt::AlignTop);
    column->addLayout(header);

    // Without a discount the card ends at its header; everything below may rely on an amount above
    // zero.
    if (!applied)
        return card;
    auto *line = new QFrame;
    StyleRole::set(line, StyleRole::divider);
    line->setFixedHeight(1);
    column->addWidget(line);

    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("appliedDiscountStrip"));
    strip->setStyleSheet(QStringLiteral("QFrame#appliedDiscountStrip { background: %1; border-radius: 8px; }")
                             .arg(green.tint.name()));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 8, 8);
    row->addWidget(iconLabel(AppIcon::check, green.deep, 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *amount = new QLabel(pick(u"خصم مطبَّق: ", u"Discount applied: ")
        + FormUtils::wholeCurrency(discount, pick(u" جنيه", u" EGP")));
    amount->setObjectName(QStringLiteral("appliedDiscountText"));
    // The transparent background lets the strip's tint show behind the text.
    amount->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1; background: transparent;").arg(green.deep.name()));
    texts->addWidget(amount);
    // Notes are shown only as part of an applied discount; empty ones add no label, so the strip
    // stays one line high.
    if (!invoice.notes.isEmpty()) {
        auto *note = new QLabel(invoice.notes);
        note->setObjectName(QStringLiteral("appliedDiscountNotes"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                                .arg(ToneColors::of(Tone::grey).deep.name()));
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    auto *removeButton = new QToolButton;
    removeButton->setObjectName(QStringLiteral("removeDiscountButton"));
    removeButton->setToolTip(pick(u"إزالة الخصم", u"Remove discount"));
    removeButton->setIcon(AppIcons::icon(AppIcon::close, ToneColors::of(Tone::red).strong));
    removeButton->setIconSize(QSize(18, 18));
    removeButton->setAutoRaise(true);
    // The id is copied because `invoice` is a reference that may not outlive this call, while the
    // click comes later. The handler only reports the id; the strip stays until the owner replaces
    // the card.
    QObject::connect(
        removeButton, &QToolButton::clicked, card, [remove, id = invoice.invoiceId] { remove(id); });
    row->addWidget(removeButton);
    column->addWidget(strip);
    return card;
}
