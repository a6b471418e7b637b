/*
 * Shows the centre's billing policy and sends each change to the section's own cubit. Data goes
 * round in one direction: a control starts an update, the cubit announces a new state, and render
 * writes that state back into all the controls, so they show what is stored and not what was
 * clicked. The widgets are built once and only updated later, which is why build must come before
 * the first render. A change of the billing type passes through a warning dialog first; the other
 * settings are sent without one. While a save runs, all the inputs are disabled.
 */
#include "features/settings/presentation/billing_policy_section.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "core/theme/app_icons.h"
#include "features/settings/presentation/billing_type_chip.h"
#include "features/settings/presentation/billing_type_chooser.h"
#include "features/settings/presentation/billing_warning_dialog.h"
#include "features/settings/presentation/settings_tiles.h"
#include "platform/async.h"
#include "shared/widgets/popup_choice.h"
#include "shared/widgets/snack_bar.h"

namespace {

const QColor accent(0xFF3B82F6);
const QColor grey(0xFF94A3B8);

// Pairs a billing type with the second line of its chip; the first line comes from BillingConfig.
struct TypeChip
{
    BillingType type;
    const char *subtitle;
};

// The chips appear in this order. A type passed to _buildBillingTypeChip must have an entry here,
// because the search there does not check for a miss.
constexpr TypeChip typeChips[] = {
    { BillingType::monthly, "اشتراك شهري ثابت" },
    { BillingType::perSession, "الدفع لكل حصة" },
    { BillingType::mixed, "كل مجموعة بنظامها" },
    { BillingType::disabled, "بدون نظام دفع" },
};

// The text of one entry in the session boxes: 8 gives "8 حصص". The number itself is kept as the
// entry's data.
QString sessions(qint64 count)
{
    return QString::number(count) + QStringLiteral(" حصص");
}

// A bordered card with a heading and its icon; gives the layout to fill.
QVBoxLayout *card(QWidget *&frame, const QString &name, const QString &heading, AppIcon icon, bool dark)
{
    // The frame has no parent until the caller adds it to a layout, which then owns it.
    auto *box = new QFrame;
    box->setObjectName(name);
    // The style is bound to the object name, so the border is drawn round the card and not round
    // each widget in it. Every card therefore needs a name of its own.
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 14px; }")
                           .arg(name, QColor(dark ? 0xFF374151 : 0xFFE2E8F0).name()));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    auto *title = new QHBoxLayout;
    auto *shownIcon = new QLabel;
    shownIcon->setPixmap(AppIcons::pixmap(icon, 20, accent));
    title->addWidget(shownIcon);
    title->addWidget(SettingsTiles::label(heading, 15, 700), 1);
    layout->addLayout(title);
    // The caller needs both parts: the layout to fill and, through the reference, the frame to
    // place in the section.
    frame = box;
    return layout;
}

} // namespace

// The cubit is a member made from the centre's provider, so it lives exactly as long as the
// section. The connections come before build and render, and the first render is called by hand
// because no state change has happened yet.
BillingPolicySection::BillingPolicySection(CenterProvider &center, bool dark, QWidget *parent)
    : QWidget(parent)
    , m_cubit(center)
    , m_dark(dark)
    , m_layout(new QVBoxLayout(this))
    , m_focus(*this)
{
    setObjectName(QStringLiteral("billingSection"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);
    connect(&m_cubit, &BillingPolicyCubit::stateChanged, this, &BillingPolicySection::render);
    // Reports a stored change of type; the controls themselves are refreshed by stateChanged.
    connect(&m_cubit, &BillingPolicyCubit::typeChanged, this,
        [this](const QString &message) { SnackBar::show(this, message, SnackBarKind::success); });
    build(m_cubit.state().config);
    render();
}

// Brings every control in line with the cubit's state. It runs at the start, and again on each
// state change, including the beginning and end of a save, so it must be repeatable and must not
// start an update itself.
void BillingPolicySection::render()
{
    // The controls are disabled while a save runs, which would pass the keyboard on.
    m_focus.beforeRedraw();
    const BillingConfig &config = m_cubit.state().config;
    const bool enabled = !m_cubit.state().isSaving;
    // as_const keeps the loop from detaching the list, which would copy it if it were shared.
    for (const auto &[type, chip] : std::as_const(m_chips)) {
        chip->setEnabled(enabled);
        if (config.billingType == type)
            m_chooser->select(chip);
    }

    // The monthly options matter to the monthly and mixed types. For the per-session and disabled
    // types the whole card is hidden, and the cycle row in it goes too.
    m_monthlyCard->setVisible(
        config.billingType == BillingType::monthly || config.billingType == BillingType::mixed);
    // Only the option of the stored mode is checked: a click on the other one that was not stored
    // is taken back.
    (config.monthlyPaymentMode == MonthlyPaymentMode::sessionCount ? m_sessionCount : m_calendarMonth)
        ->setChecked(true);
    // This option's title holds the stored number and so is written on each render: with 8
    // sessions per cycle it reads "كل 8 حصص".
    m_sessionCount->setText(
        QStringLiteral("كل ") + QString::number(config.sessionsPerCycle) + QStringLiteral(" حصص"));
    // The number of sessions has a meaning just when payment follows the session count; with
    // calendar months the row is hidden.
    m_cycleRow->setVisible(config.monthlyPaymentMode == MonthlyPaymentMode::sessionCount);
    showChoices(m_cycleChoice, BillingPolicyCubit::offeredSessionsPerCycle, config.sessionsPerCycle);
    showChoices(m_graceChoice, BillingPolicyCubit::offeredGraceSessions, config.graceSessions);
    showChoices(m_maxDebtChoice, BillingPolicyCubit::offeredMaxDebtSessions, config.maxDebtSessions);
    // The casts give the radio buttons and the combo boxes one common type, which the braced list
    // needs.
    for (QWidget *control : { static_cast<QWidget *>(m_calendarMonth), static_cast<QWidget *>(m_sessionCount),
             static_cast<QWidget *>(m_cycleChoice), static_cast<QWidget *>(m_graceChoice),
             static_cast<QWidget *>(m_maxDebtChoice) })
        control->setEnabled(enabled);

    // The label gets HTML here, so the name of the type is set bold and in the accent colour.
    m_summaryType->setText(QStringLiteral("النظام الحالي: <b style=\"color:%1\">%2</b>")
                               .arg(accent.name(), BillingConfig::billingTypeArabic(config.billingType)));
    m_summaryMode->setText(config.monthlyModeArabic());
    // Narrower than the card's own condition: with the mixed type the monthly card is visible, but
    // the summary leaves out the mode.
    m_summaryMode->setVisible(config.billingType == BillingType::monthly);
    m_summaryLimits->setText(QStringLiteral("المهلة: ") + QString::number(config.graceSessions)
        + QStringLiteral(" حصص | الحد الأقصى للدين: ") + QString::number(config.maxDebtSessions)
        + QStringLiteral(" حصص"));
    // Closes the pair begun by beforeRedraw. It stays last, because a control that is still
    // disabled could not take the keyboard focus back.
    m_focus.afterRedraw();
}

// Creates the widgets in the order in which they stand on the screen and fills the member pointers
// that render uses without checks. It must run just once, since a second run would add all the
// cards again.
void BillingPolicySection::build(const BillingConfig &config)
{
    m_layout->addWidget(SettingsTiles::sectionTitle(QStringLiteral("نظام الدفع")));
    m_layout->addWidget(
        SettingsTiles::label(QStringLiteral("اختر نظام الدفع المناسب لمركزك"), 13, 400, grey));

    QWidget *typeCard = nullptr;
    QVBoxLayout *typeLayout = card(typeCard, QStringLiteral("billingTypeCard"),
        QStringLiteral("نوع الدفع الأساسي"), AppIcon::money, m_dark);
    m_chooser = new BillingTypeChooser(m_dark);
    for (const TypeChip &chip : typeChips) {
        BillingTypeChip *shown = _buildBillingTypeChip(chip.type, config.billingType == chip.type);
        // The type is kept beside its chip so that render can find the one to select.
        m_chips.append({ chip.type, shown });
        m_chooser->addChip(shown);
    }
    typeLayout->addWidget(m_chooser);
    m_layout->addWidget(typeCard);
    m_layout->addWidget(monthlyCard());
    m_layout->addWidget(limitsCard());
    m_layout->addWidget(summary());
    // When the summary loses its line, the section is taller than its cards for a moment: the
    // room is left below them rather than given to a card, which would push the others down.
    m_layout->addStretch(1);
}

// Joins the type's Arabic name and its subtitle with a line feed, so the chip shows two lines. The
// wire name is passed separately from the shown text.
BillingTypeChip *BillingPolicySection::_buildBillingTypeChip(BillingType type, bool selected)
{
    const TypeChip *chip = std::find_if(std::begin(typeChips), std::end(typeChips),
        [type](const TypeChip &each) { return each.type == type; });
    auto *button = new BillingTypeChip(
        BillingConfig::billingTypeArabic(type) + u'\n' + QString::fromUtf8(chip->subtitle),
        BillingConfig::billingTypeWireName(type), selected, m_dark);
    // A click asks for the change but does not store it; the type is copied, so each chip sends
    // its own.
    connect(button, &QPushButton::clicked, this, [this, type] { _updateBillingType(type); });
    return button;
}

// Does nothing when the cubit says that the type would not change, so a click on the current one
// brings no warning. Otherwise the dialog shows the type in force and the one asked for, and the
// update starts if it is accepted.
void BillingPolicySection::_updateBillingType(BillingType type)
{
    if (!m_cubit.changesType(type))
        return;
    auto *dialog = new BillingWarningDialog(m_cubit.state().config.billingType, type, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A rejected dialog needs no handler: no update has been started, so the stored type stays.
    connect(
        dialog, &QDialog::accepted, this, [this, type] { Async::start(m_cubit._updateBillingType(type)); });
    dialog->open();
}

// Builds the two monthly modes and, below them, the row for the number of sessions. All of it is
// made whatever the current type is; render decides what is visible.
QWidget *BillingPolicySection::monthlyCard()
{
    QWidget *frame = nullptr;
    QVBoxLayout *layout = card(frame, QStringLiteral("monthlyModeCard"), QStringLiteral("نوع الحساب الشهري"),
        AppIcon::calendar, m_dark);
    // A local table, so both options are built by the same loop. The session option has an empty
    // title because render writes it from the stored number.
    const struct
    {
        MonthlyPaymentMode mode;
        QString name;
        QString title;
        QString subtitle;
    } options[] = {
        { MonthlyPaymentMode::calendarMonth, QStringLiteral("calendarMonthOption"),
            QStringLiteral("كل شهر كامل (30 يوم)"),
            QStringLiteral("الطالب يدفع كل شهر بغض النظر عن عدد الحصص") },
        { MonthlyPaymentMode::sessionCount, QStringLiteral("sessionCountOption"), QString(),
            QStringLiteral("الطالب يدفع عند إكمال عدد معين من الحصص") },
    };
    for (const auto &option : options) {
        auto *radio = new QRadioButton(option.title);
        radio->setObjectName(option.name);
        // Only its circle and title take clicks: it is no wider than they are.
        radio->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // A copy for the lambdas, since the option table is local and gone when a click arrives.
        const MonthlyPaymentMode mode = option.mode;
        // Stored once the click is over: an arrow key clicks the next option and then gives it the
        // focus, which the redraw that follows keeps only when that has happened.
        connect(radio, &QRadioButton::clicked, this, [this, mode] {
            // The queued call waits for the event loop and is bound to this section, so it is
            // dropped if the section is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, mode] { Async::start(m_cubit._updateMonthlyMode(mode)); }, Qt::QueuedConnection);
        });
        (mode == MonthlyPaymentMode::calendarMonth ? m_calendarMonth : m_sessionCount) = radio;
        // Both buttons end up with the card as their parent, which makes them exclusive: checking
        // one in render unchecks the other.
        layout->addWidget(radio);
        layout->addWidget(SettingsTiles::label(option.subtitle, 12, 400, grey));
    }
    // The label and the box share one widget, so render can show or hide them together.
    m_cycleRow = new QWidget;
    auto *row = new QHBoxLayout(m_cycleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(SettingsTiles::label(QStringLiteral("عدد الحصص: "), 13, 600));
    // Made empty; render fills it through showChoices. The same holds for the two boxes in
    // limitsCard.
    m_cycleChoice = sessionsChoice(
        QStringLiteral("sessionsPerCycleChoice"), &BillingPolicyCubit::_updateSessionsPerCycle);
    row->addWidget(m_cycleChoice);
    row->addStretch(1);
    layout->addWidget(m_cycleRow);
    m_monthlyCard = frame;
    return frame;
}

// Builds the grace and debt limits side by side. Unlike the monthly card, this one is shown for
// every billing type.
QWidget *BillingPolicySection::limitsCard()
{
    QWidget *frame = nullptr;
    QVBoxLayout *layout = card(frame, QStringLiteral("billingLimitsCard"),
        QStringLiteral("إعدادات المهلة والدين"), AppIcon::clock, m_dark);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    // Puts a title, a hint and a box into one column; the equal stretch of 1 shares the width
    // evenly between the two columns.
    const auto column = [&](const QString &title, const QString &hint, QComboBox *choice) {
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(SettingsTiles::label(title, 13, 600));
        box->addWidget(SettingsTiles::label(hint, 11, 400, grey));
        box->addWidget(choice);
        columns->addLayout(box, 1);
    };
    m_graceChoice
        = sessionsChoice(QStringLiteral("graceSessionsChoice"), &BillingPolicyCubit::_updateGraceSessions);
    m_maxDebtChoice = sessionsChoice(
        QStringLiteral("maxDebtSessionsChoice"), &BillingPolicyCubit::_updateMaxDebtSessions);
    column(QStringLiteral("مهلة الحصص المجانية"), QStringLiteral("عدد الحصص المسموحة بدون دفع قبل التحذير"),
        m_graceChoice);
    column(QStringLiteral("الحد الأقصى للدين"), QStringLiteral("عدد الحصص قبل منع الحضور"), m_maxDebtChoice);
    layout->addLayout(columns);
    return frame;
}

// Makes a box that sends its chosen number to the given cubit method. Passing the method as a
// pointer lets the three settings share this code, while each still updates its own value.
QComboBox *BillingPolicySection::sessionsChoice(
    const QString &name, QCoro::Task<> (BillingPolicyCubit::*update)(qint64))
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    PopupChoice::install(combo);
    // activated is emitted for the user's choice and not for changes made by code, so showChoices
    // can refill the box and set its index without starting a save. Picking the entry that is
    // already current emits it as well.
    connect(combo, &QComboBox::activated, this, [this, combo, update](int index) {
        Async::start((m_cubit.*update)(combo->itemData(index).toLongLong()));
    });
    return combo;
}

// Makes the box offer the choices for the stored number and selects it. The list from choicesWith
// has to contain that number: findData would give -1 otherwise, and the box would show no entry.
void BillingPolicySection::showChoices(QComboBox *combo, const QList<qint64> &offered, qint64 current)
{
    const QList<qint64> choices = BillingPolicyCubit::choicesWith(offered, current);
    // The entries are compared first, by count and then one by one up to the first difference, so
    // an unchanged box is not cleared and rebuilt on every render.
    bool same = combo->count() == choices.size();
    for (int i = 0; same && i < choices.size(); ++i)
        same = combo->itemData(i).toLongLong() == choices[i];
    if (!same) {
        // Clearing also resets the current index, which is why the index is set again after the
        // refill.
        combo->clear();
        for (const qint64 value : choices)
            combo->addItem(sessions(value), value);
    }
    // Also takes back an entry that was chosen and not stored.
    combo->setCurrentIndex(combo->findData(current));
}

// Builds the tinted box with three empty labels, one for each line that render writes. They are
// separate so that the middle one can be hidden alone.
QWidget *BillingPolicySection::summary()
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("billingSummary"));
    QColor tint = accent;
    tint.setAlphaF(0.10);
    // The colour is written with its alpha; the plain name of a colour leaves it out, and the 10%
    // tint would turn into the full accent.
    box->setStyleSheet(QStringLiteral("#billingSummary { background: %1; border-radius: 12px; }")
                           .arg(tint.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::info, 18, accent));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    m_summaryType = SettingsTiles::label(QString(), 13);
    m_summaryType->setObjectName(QStringLiteral("billingSummaryType"));
    lines->addWidget(m_summaryType);
    m_summaryMode = SettingsTiles::label(QString(), 13);
    m_summaryMode->setObjectName(QStringLiteral("billingSummaryMode"));
    lines->addWidget(m_summaryMode);
    m_summaryLimits = SettingsTiles::label(QString(), 13);
    m_summaryLimits->setObjectName(QStringLiteral("billingSummaryLimits"));
    lines->addWidget(m_summaryLimits);
    row->addLayout(lines, 1);
    return box;
}
