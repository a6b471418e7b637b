/*
 * Turns one simulation result into a dialog that is complete once its constructor returns.
 * `changesAnything()` picks between two bodies: a single calming line, or a warning with the
 * invoice count, the revenue box and the student names. The result is only read during
 * construction, so the dialog does not follow later changes. It has no choice to report; its one
 * button just closes it.
 */
#include "features/settings/presentation/price_impact_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/flow_layout.h"

namespace {

// `context` only supplies the pixel ratio and does not become the parent; the layout that receives
// the label sees to that.
QLabel *iconLabel(AppIcon icon, const QColor &color, int size, QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    return label;
}

// Shows the revenue difference as a coloured box, with the tone, the arrow and the sign all taken
// from the one test below.
QWidget *revenueBox(double difference, QWidget *context)
{
    // Zero counts as a gain, so it appears green as "+0". The test uses the unrounded value: 12.5
    // gives a green "+13", -12.5 a red "-13". The plus is added by hand because `QString::number`
    // writes only a minus.
    const bool gain = difference >= 0;
    const ToneColors tone = ToneColors::of(gain ? Tone::green : Tone::red);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("revenueBox"));
    // Limited by name to the box, because the labels inside are frames too and would otherwise
    // take the same background and rounding.
    box->setStyleSheet(
        QStringLiteral("QFrame#revenueBox { background: %1; border-radius: 8px; }").arg(tone.tint.name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(iconLabel(gain ? AppIcon::trendingUp : AppIcon::trendingDown, tone.strong, 24, context));
    auto *lines = new QVBoxLayout;
    auto *caption = new QLabel(QStringLiteral("فرق الإيراد المتوقع:"));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(tone.deep.name()));
    // Rounded half away from zero, as the amounts of the price list are.
    const QString amount = (gain ? QStringLiteral("+") : QString())
        + QString::number(std::llround(difference)) + QStringLiteral(" ج.م");
    auto *value = new QLabel(amount);
    value->setObjectName(QStringLiteral("revenueDifferenceLabel"));
    value->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(tone.deep.name()));
    lines->addWidget(caption);
    lines->addWidget(value);
    row->addLayout(lines, 1);
    return box;
}

} // namespace

PriceImpactDialog::PriceImpactDialog(const PriceImpact &impact, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("priceImpactDialog"));
    setWindowTitle(QStringLiteral("محاكاة التأثير المالي"));
    setMinimumWidth(420);

    // This flag alone decides the body. The revenue difference and the names are not shown when it
    // is false, whatever they contain.
    const bool impacted = impact.changesAnything();
    const double difference = impact.revenueDifference;
    const QStringList &students = impact.sampleStudents;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->addWidget(iconLabel(AppIcon::analytics, ToneColors::of(Tone::purple).strong, 24, this));
    // Reuses the window title as the visible heading, so the title has to be set before this line.
    auto *title = new QLabel(windowTitle());
    StyleRole::set(title, StyleRole::dialogTitle);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    if (!impacted) {
        auto *calm = new QLabel(QStringLiteral("✅ هذا التغيير لن يؤثر على أي فواتير معلقة حالياً."));
        // Both branches give their summary label the same object name, so it can be found by that
        // name whichever body was built.
        calm->setObjectName(QStringLiteral("impactSummary"));
        calm->setWordWrap(true);
        column->addWidget(calm);
    } else {
        auto *warning = new QLabel(QStringLiteral("تنبيه: هذا التغيير سيؤثر على ")
            + QString::number(impact.impactedInvoices) + QStringLiteral(" فاتورة معلقة!"));
        warning->setObjectName(QStringLiteral("impactSummary"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("font-weight: bold;"));
        column->addWidget(warning);
        column->addWidget(revenueBox(difference, this));
        auto *caption = new QLabel(QStringLiteral("من الطلاب المتأثرين:"));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::grey).strong.name()));
        column->addWidget(caption);
        // The chips get a widget of their own, whose flow layout can wrap them onto further lines
        // when the names do not fit the dialog's width.
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(6, 6, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        const ToneColors grey = ToneColors::of(Tone::grey);
        // Every name in the list becomes a chip, in the given order; no limit is applied here, so
        // the length of the sample is up to whoever fills `sampleStudents`.
        for (const QString &name : students) {
            auto *chip = new QLabel(name);
            chip->setObjectName(QStringLiteral("sampleStudentChip"));
            chip->setStyleSheet(QStringLiteral(
                "QLabel { background: %1; border-radius: 10px; padding: 2px 10px; font-size: 11px; }")
                                    .arg(grey.tint.name()));
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }

    auto *understood = new QPushButton(QStringLiteral("فهمت"));
    understood->setObjectName(QStringLiteral("understoodButton"));
    StyleRole::set(understood, StyleRole::textButton);
    // `accept` hides the dialog and ends it with the result `Accepted`.
    connect(understood, &QPushButton::clicked, this, &QDialog::accept);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(understood);
    column->addLayout(actions);
}
