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
#include "features/settings/presentation/billing_warning_dialog.h"
#include "features/settings/presentation/settings_tiles.h"
#include "platform/async.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/popup_choice.h"
#include "shared/widgets/snack_bar.h"

namespace {

const QColor accent(0xFF3B82F6);
const QColor grey(0xFF94A3B8);

struct TypeChip
{
    BillingType type;
    const char *subtitle;
};

constexpr TypeChip typeChips[] = {
    { BillingType::monthly, "اشتراك شهري ثابت" },
    { BillingType::perSession, "الدفع لكل حصة" },
    { BillingType::mixed, "كل مجموعة بنظامها" },
    { BillingType::disabled, "بدون نظام دفع" },
};

QString sessions(qint64 count)
{
    return QString::number(count) + QStringLiteral(" حصص");
}

// A bordered card with a heading and its icon; gives the layout to fill.
QVBoxLayout *card(QWidget *&frame, const QString &name, const QString &heading, AppIcon icon, bool dark)
{
    auto *box = new QFrame;
    box->setObjectName(name);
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
    frame = box;
    return layout;
}

} // namespace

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
    connect(&m_cubit, &BillingPolicyCubit::typeChanged, this,
        [this](const QString &message) { SnackBar::show(this, message, SnackBarKind::success); });
    render();
}

void BillingPolicySection::render()
{
    m_focus.beforeRedraw();
    const BillingConfig &config = m_cubit.state().config;
    const bool enabled = !m_cubit.state().isSaving;
    if (m_chips.isEmpty())
        buildTypeCard(config.billingType);
    for (const auto &[type, chip] : m_chips) {
        chip->setSelected(config.billingType == type);
        chip->setEnabled(enabled);
    }

    // A list whose own signal is being handled may be among the old widgets.
    LayoutClearing::clearLater(m_rest);
    if (config.billingType == BillingType::monthly || config.billingType == BillingType::mixed)
        m_rest->addWidget(monthlyCard(config, enabled));
    m_rest->addWidget(limitsCard(config, enabled));
    m_rest->addWidget(summary(config));
    m_focus.afterRedraw();
}

void BillingPolicySection::buildTypeCard(BillingType current)
{
    m_layout->addWidget(SettingsTiles::sectionTitle(QStringLiteral("نظام الدفع")));
    m_layout->addWidget(
        SettingsTiles::label(QStringLiteral("اختر نظام الدفع المناسب لمركزك"), 13, 400, grey));

    QWidget *typeCard = nullptr;
    QVBoxLayout *typeLayout = card(typeCard, QStringLiteral("billingTypeCard"),
        QStringLiteral("نوع الدفع الأساسي"), AppIcon::money, m_dark);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(10, 10, chips);
    for (const TypeChip &chip : typeChips) {
        BillingTypeChip *shown = _buildBillingTypeChip(chip.type, current == chip.type, true);
        m_chips.append({ chip.type, shown });
        flow->addWidget(shown);
    }
    typeLayout->addWidget(chips);
    m_layout->addWidget(typeCard);

    m_rest = new QVBoxLayout;
    m_rest->setContentsMargins(0, 0, 0, 0);
    m_rest->setSpacing(m_layout->spacing());
    m_layout->addLayout(m_rest);
}

BillingTypeChip *BillingPolicySection::_buildBillingTypeChip(BillingType type, bool selected, bool enabled)
{
    const TypeChip *chip = std::find_if(std::begin(typeChips), std::end(typeChips),
        [type](const TypeChip &each) { return each.type == type; });
    auto *button = new BillingTypeChip(
        BillingConfig::billingTypeArabic(type) + u'\n' + QString::fromUtf8(chip->subtitle),
        BillingConfig::billingTypeWireName(type), selected, m_dark);
    button->setEnabled(enabled);
    connect(button, &QPushButton::clicked, this, [this, type] { _updateBillingType(type); });
    return button;
}

void BillingPolicySection::_updateBillingType(BillingType type)
{
    if (!m_cubit.changesType(type))
        return;
    auto *dialog = new BillingWarningDialog(m_cubit.state().config.billingType, type, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(
        dialog, &QDialog::accepted, this, [this, type] { Async::start(m_cubit._updateBillingType(type)); });
    dialog->open();
}

QWidget *BillingPolicySection::monthlyCard(const BillingConfig &config, bool enabled)
{
    QWidget *frame = nullptr;
    QVBoxLayout *layout = card(frame, QStringLiteral("monthlyModeCard"), QStringLiteral("نوع الحساب الشهري"),
        AppIcon::calendar, m_dark);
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
        { MonthlyPaymentMode::sessionCount, QStringLiteral("sessionCountOption"),
            QStringLiteral("كل ") + QString::number(config.sessionsPerCycle) + QStringLiteral(" حصص"),
            QStringLiteral("الطالب يدفع عند إكمال عدد معين من الحصص") },
    };
    for (const auto &option : options) {
        auto *radio = new QRadioButton(option.title);
        radio->setObjectName(option.name);
        radio->setChecked(config.monthlyPaymentMode == option.mode);
        radio->setEnabled(enabled);
        // Only its circle and title take clicks: it is no wider than they are.
        radio->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        const MonthlyPaymentMode mode = option.mode;
        // Stored once the click is over: an arrow key clicks the next option and then gives it the
        // focus, which the redraw that follows keeps only when that has happened.
        connect(radio, &QRadioButton::clicked, this, [this, mode] {
            QMetaObject::invokeMethod(
                this, [this, mode] { Async::start(m_cubit._updateMonthlyMode(mode)); }, Qt::QueuedConnection);
        });
        layout->addWidget(radio);
        layout->addWidget(SettingsTiles::label(option.subtitle, 12, 400, grey));
    }
    if (config.monthlyPaymentMode == MonthlyPaymentMode::sessionCount) {
        auto *row = new QHBoxLayout;
        row->addWidget(SettingsTiles::label(QStringLiteral("عدد الحصص: "), 13, 600));
        row->addWidget(sessionsChoice(QStringLiteral("sessionsPerCycleChoice"),
            BillingPolicyCubit::offeredSessionsPerCycle, config.sessionsPerCycle, enabled,
            &BillingPolicyCubit::_updateSessionsPerCycle));
        row->addStretch(1);
        layout->addLayout(row);
    }
    return frame;
}

QWidget *BillingPolicySection::limitsCard(const BillingConfig &config, bool enabled)
{
    QWidget *frame = nullptr;
    QVBoxLayout *layout = card(frame, QStringLiteral("billingLimitsCard"),
        QStringLiteral("إعدادات المهلة والدين"), AppIcon::clock, m_dark);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    const auto column = [&](const QString &title, const QString &hint, QComboBox *choice) {
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(SettingsTiles::label(title, 13, 600));
        box->addWidget(SettingsTiles::label(hint, 11, 400, grey));
        box->addWidget(choice);
        columns->addLayout(box, 1);
    };
    column(QStringLiteral("مهلة الحصص المجانية"), QStringLiteral("عدد الحصص المسموحة بدون دفع قبل التحذير"),
        sessionsChoice(QStringLiteral("graceSessionsChoice"), BillingPolicyCubit::offeredGraceSessions,
            config.graceSessions, enabled, &BillingPolicyCubit::_updateGraceSessions));
    column(QStringLiteral("الحد الأقصى للدين"), QStringLiteral("عدد الحصص قبل منع الحضور"),
        sessionsChoice(QStringLiteral("maxDebtSessionsChoice"), BillingPolicyCubit::offeredMaxDebtSessions,
            config.maxDebtSessions, enabled, &BillingPolicyCubit::_updateMaxDebtSessions));
    layout->addLayout(columns);
    return frame;
}

QComboBox *BillingPolicySection::sessionsChoice(const QString &name, const QList<qint64> &offered,
    qint64 current, bool enabled, QCoro::Task<> (BillingPolicyCubit::*update)(qint64))
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    for (const qint64 value : BillingPolicyCubit::choicesWith(offered, current))
        combo->addItem(sessions(value), value);
    combo->setCurrentIndex(combo->findData(current));
    combo->setEnabled(enabled);
    PopupChoice::install(combo);
    connect(combo, &QComboBox::activated, this, [this, combo, update](int index) {
        Async::start((m_cubit.*update)(combo->itemData(index).toLongLong()));
    });
    return combo;
}

QWidget *BillingPolicySection::summary(const BillingConfig &config)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("billingSummary"));
    QColor tint = accent;
    tint.setAlphaF(0.10);
    box->setStyleSheet(QStringLiteral("#billingSummary { background: %1; border-radius: 12px; }")
                           .arg(tint.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::info, 18, accent));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    QLabel *current
        = SettingsTiles::label(QStringLiteral("النظام الحالي: <b style=\"color:%1\">%2</b>")
                                   .arg(accent.name(), BillingConfig::billingTypeArabic(config.billingType)),
            13);
    current->setObjectName(QStringLiteral("billingSummaryType"));
    lines->addWidget(current);
    if (config.billingType == BillingType::monthly) {
        QLabel *mode = SettingsTiles::label(config.monthlyModeArabic(), 13);
        mode->setObjectName(QStringLiteral("billingSummaryMode"));
        lines->addWidget(mode);
    }
    QLabel *limits = SettingsTiles::label(QStringLiteral("المهلة: ") + QString::number(config.graceSessions)
            + QStringLiteral(" حصص | الحد الأقصى للدين: ") + QString::number(config.maxDebtSessions)
            + QStringLiteral(" حصص"),
        13);
    limits->setObjectName(QStringLiteral("billingSummaryLimits"));
    lines->addWidget(limits);
    row->addLayout(lines, 1);
    return box;
}
