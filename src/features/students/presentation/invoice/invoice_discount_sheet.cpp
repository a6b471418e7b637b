/*
 * Builds a sheet of discount type chips with a value field and a reason field, and turns the
 * user's choice into one discountChosen signal. m_type is the state everything hangs on: a chip
 * click goes to choose(), which stores the type, prefills fields for some types and calls
 * showType() to relabel or hide the value box. Apply reads m_type and the fields again, refuses a
 * bad value with a snack bar, or emits. Nothing here saves the discount or closes the sheet; that
 * is left to whoever receives the signal.
 */
#include "features/students/presentation/invoice/invoice_discount_sheet.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The language is looked up at each call, but the result is a plain string, so labels built in the
// constructor keep the language they were made in.
QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// Decides both the wording in showType() and the cap of 100 in onApplyClicked(), so a new
// percentage type must be added here to get both. A sibling discount counts as a percentage
// although its chip also fills in the reason.
bool isPercentage(const QString &type)
{
    return type == u"percentage" || type == u"sibling";
}

} // namespace

// The widgets in the initializer list start without a parent and get one when the layouts below
// take them in. m_type already holds "percentage" from its member initializer, so the chips and
// showType() have a type to work from before the user clicks.
InvoiceDiscountSheet::InvoiceDiscountSheet(DiscountSheetSetup setup, QWidget *parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
    , m_valueBox(new QWidget)
    , m_valueLabel(new QLabel)
    , m_valueSuffix(new QLabel)
    , m_value(new QLineEdit)
    , m_reason(new QLineEdit)
{
    setObjectName(QStringLiteral("discountSheet"));
    StyleRole::set(this, StyleRole::bottomSheet);

    auto *handle = new QFrame;
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(ToneColors::of(Tone::grey).border.name()));
    setWindowTitle(pick(u"اختر نوع الخصم", u"Choose the discount type"));
    auto *title = new QLabel(windowTitle());
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *total = new QLabel(pick(u"الفاتورة الإجمالية: ", u"Invoice total: ")
        + FormUtils::wholeCurrency(m_setup.invoiceTotal, pick(u" جنيه", u" EGP")));
    total->setObjectName(QStringLiteral("discountSheetTotal"));
    StyleRole::set(total, StyleRole::mutedText);

    // What one chip needs; type is the string that ends up in m_type and in the signal, while
    // label is only shown.
    struct Chip
    {
        QString type;
        QString label;
        AppIcon icon;
        Tone tone;
    };
    QList<Chip> chips {
        { QStringLiteral("percentage"), pick(u"نسبة %", u"Percentage %"), AppIcon::priceTag, Tone::blue },
        { QStringLiteral("fixed"), pick(u"مبلغ ثابت", u"Fixed amount"), AppIcon::money, Tone::blue },
        { QStringLiteral("full_exemption"), pick(u"إعفاء كامل", u"Full exemption"), AppIcon::close,
            Tone::red },
    };
    // Offered only when the setup reports siblings. The 10% in the label is plain text and has to
    // match the "10" that choose() writes into the value field.
    if (m_setup.hasSiblings)
        chips.append({ QStringLiteral("sibling"),
            pick(u"خصم توأم/شقيق (10%)", u"Twin/sibling discount (10%)"), AppIcon::person, Tone::purple });
    auto *chipBox = new QWidget;
    auto *flow = new FlowLayout(8, 8, chipBox);
    flow->setContentsMargins(0, 0, 0, 0);
    // A QButtonGroup is exclusive by default, so checking one chip unchecks the one before it and
    // the checked chip stays in step with m_type.
    auto *group = new QButtonGroup(this);
    for (const Chip &chip : chips) {
        auto *button = new QPushButton(chip.label);
        button->setObjectName(QStringLiteral("discountChip_") + chip.type);
        button->setIcon(AppIcons::icon(chip.icon, ToneColors::of(chip.tone).strong));
        button->setCheckable(true);
        button->setChecked(chip.type == m_type);
        StyleRole::set(button, StyleRole::chip);
        group->addButton(button);
        flow->addWidget(button);
        // The click handler outlives the local chips list, so it captures its own copy of the type
        // instead of a reference to the loop's chip.
        const QString type = chip.type;
        connect(button, &QPushButton::clicked, this, [this, type] { choose(type); });
    }

    StyleRole::set(m_valueLabel, StyleRole::fieldLabel);
    m_valueLabel->setObjectName(QStringLiteral("discountValueLabel"));
    m_value->setObjectName(QStringLiteral("discountValueField"));
    // A screen reader names each field by the label shown above it.
    m_valueLabel->setBuddy(m_value);
    m_valueSuffix->setObjectName(QStringLiteral("discountValueSuffix"));
    // Label, field and suffix share one box so that showType() can hide all three with a single
    // call.
    auto *valueColumn = new QVBoxLayout(m_valueBox);
    valueColumn->setContentsMargins(0, 0, 0, 0);
    valueColumn->setSpacing(4);
    valueColumn->addWidget(m_valueLabel);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_value, 1);
    valueRow->addWidget(m_valueSuffix);
    valueColumn->addLayout(valueRow);

    auto *reasonLabel = new QLabel(pick(u"سبب الخصم (اختياري)", u"Reason (optional)"));
    StyleRole::set(reasonLabel, StyleRole::fieldLabel);
    m_reason->setObjectName(QStringLiteral("discountReasonField"));
    reasonLabel->setBuddy(m_reason);
    m_reason->setPlaceholderText(
        pick(u"مثال: خصم ولي الأمر المعلم...", u"e.g. a teacher parent's discount..."));

    auto *apply = new AppButton(pick(u"تطبيق الخصم", u"Apply discount"), AppButtonType::success);
    apply->setObjectName(QStringLiteral("applyDiscountButton"));
    apply->setIcon(AppIcons::icon(AppIcon::check, Qt::white));
    apply->setFullWidth(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 20);
    column->setSpacing(12);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(total);
    column->addWidget(chipBox);
    column->addWidget(m_valueBox);
    column->addWidget(reasonLabel);
    column->addWidget(m_reason);
    column->addWidget(apply);
    column->addStretch(1);

    connect(apply, &AppButton::clicked, this, &InvoiceDiscountSheet::onApplyClicked);
    // Runs last because m_valueBox belongs to the sheet only once the column has taken it in;
    // showing it while it had no parent would open it as a window of its own.
    showType();
}

// Runs on clicks only; the setChecked() call in the constructor does not trigger it, so an
// untouched sheet has an empty value and reason.
void InvoiceDiscountSheet::choose(const QString &type)
{
    m_type = type;
    // A chip fills in what it stands for; it never clears what another chip or the user wrote.
    if (type == u"full_exemption") {
        m_reason->setText(pick(u"إعفاء كامل", u"Full exemption"));
    } else if (type == u"sibling") {
        // The 10 is a suggestion: the field stays editable, and onApplyClicked() reads whatever it
        // holds by then. Choosing the fixed amount afterwards leaves the 10 in place, now labelled
        // as pounds.
        m_value->setText(QStringLiteral("10"));
        m_reason->setText(AppStrings::of().isArabic()
                ? QStringLiteral("خصم أشقاء (%1 شقيق مسجل)").arg(m_setup.siblingCount)
                : QStringLiteral("Sibling discount (%1 enrolled)").arg(m_setup.siblingCount));
    }
    showType();
}

// Derives the value box from m_type alone, so it must run after each change of type. A full
// exemption takes the amount wording too, but its box is hidden.
void InvoiceDiscountSheet::showType()
{
    m_valueBox->setVisible(m_type != u"full_exemption");
    if (isPercentage(m_type)) {
        m_valueLabel->setText(pick(u"النسبة المئوية (0–100)", u"Percentage (0–100)"));
        m_valueSuffix->setText(QStringLiteral("%"));
    } else {
        m_valueLabel->setText(pick(u"المبلغ (جنيه)", u"Amount (EGP)"));
        m_valueSuffix->setText(pick(u"ج", u"EGP"));
    }
}

void InvoiceDiscountSheet::onApplyClicked()
{
    // Stays 0 for a full exemption, whose hidden field may still hold text from an earlier chip;
    // that text is not read.
    double value = 0;
    if (m_type != u"full_exemption") {
        bool readable = false;
        value = m_value->text().trimmed().toDouble(&readable);
        if (!readable)
            value = 0;
        // A percentage is of the invoice total: more than all of it is no discount anyone means.
        if (!(value > 0) || (isPercentage(m_type) && value > 100)) {
            SnackBar::show(this, pick(u"أدخل قيمة صحيحة", u"Enter a valid value"));
            return;
        }
    }
    const QString reason = m_reason->text();
    // An empty reason travels as nullopt, so the receiver can tell "none given" from a text. The
    // value's unit depends on the type sent with it: 10 means ten percent for "sibling" and ten
    // pounds for "fixed".
    emit discountChosen(
        m_type, m_setup.invoiceId, reason.isEmpty() ? std::nullopt : std::optional(reason), value);
}
