/*
 * Lays out a capacity card and a revenue card once, then refills them whenever setGroup() is
 * called. The two item builders create a figure with its caption, hand the figure's label back
 * through a pointer for setGroup() to write to, and record it with its tone in m_toned.
 * applyTheme() colours the recorded labels and the bar. It runs after construction, on a theme
 * change and at the end of setGroup(), since the bar's colour depends on m_isFull.
 */
#include "features/groups/presentation/group_details/group_statistics_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"

namespace {

QLabel *cardTitle(const QString &text)
{
    auto *title = new QLabel(text);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}

// Scales from the label's present font, so a second call on the same label would multiply again.
// pixelSize() is -1 for a font set in points, hence the two branches. With 14 pixels and a factor
// of 1.6 the result is 22.4, rounded to 22.
void scaleFont(QLabel *label, qreal factor, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    // The theme gives fonts in pixels.
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    label->setFont(font);
}

} // namespace

GroupStatisticsTab::GroupStatisticsTab(QWidget *parent)
    : QWidget(parent)
    , m_bar(new QProgressBar)
{
    setObjectName(QStringLiteral("groupStatisticsTab"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto *capacity = new QFrame;
    capacity->setObjectName(QStringLiteral("capacityCard"));
    StyleRole::set(capacity, StyleRole::card);
    auto *capacityColumn = new QVBoxLayout(capacity);
    capacityColumn->setContentsMargins(20, 18, 20, 18);
    capacityColumn->setSpacing(14);
    capacityColumn->addWidget(cardTitle(QStringLiteral("الطاقة الاستيعابية")));
    m_bar->setObjectName(QStringLiteral("capacityBar"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    // A thousand steps let the bar move by tenths of a percent; setGroup() scales its value to
    // this range.
    m_bar->setRange(0, 1000);
    capacityColumn->addWidget(m_bar);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(8);
    // The equal stretch of 1 gives the four figures the same share of the width.
    figures->addWidget(
        _buildStatItem(QStringLiteral("الحالي"), Tone::blue, QStringLiteral("statCurrent"), &m_current), 1);
    figures->addWidget(
        _buildStatItem(QStringLiteral("الأقصى"), Tone::purple, QStringLiteral("statMax"), &m_max), 1);
    figures->addWidget(
        _buildStatItem(QStringLiteral("المتاح"), Tone::green, QStringLiteral("statFree"), &m_free), 1);
    figures->addWidget(
        _buildStatItem(QStringLiteral("النسبة"), Tone::orange, QStringLiteral("statPercent"), &m_percent), 1);
    capacityColumn->addLayout(figures);
    column->addWidget(capacity);

    m_revenueCard = new QFrame;
    m_revenueCard->setObjectName(QStringLiteral("revenueCard"));
    StyleRole::set(m_revenueCard, StyleRole::card);
    auto *revenueColumn = new QVBoxLayout(m_revenueCard);
    revenueColumn->setContentsMargins(20, 18, 20, 18);
    revenueColumn->setSpacing(14);
    revenueColumn->addWidget(cardTitle(QStringLiteral("الإيرادات المتوقعة")));
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(8);
    amounts->addWidget(
        _buildRevenueItem(QStringLiteral("شهرياً"), QStringLiteral("revenueMonthly"), &m_monthly), 1);
    amounts->addWidget(
        _buildRevenueItem(QStringLiteral("لكل طالب"), QStringLiteral("revenuePerStudent"), &m_perStudent), 1);
    revenueColumn->addLayout(amounts);
    column->addWidget(m_revenueCard);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // Without this the content would keep its own size instead of following the width of the tab.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Has to come after the items are built, because it colours only the labels already in
    // m_toned.
    applyTheme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &GroupStatisticsTab::applyTheme);
}

// A maximum of zero or less means the group has no limit: the bar stays empty, the texts say so,
// and the group never counts as full. The counts are held in 64 bits so that multiplying by 1000
// has room.
void GroupStatisticsTab::setGroup(const Group &group)
{
    const qint64 max = group.maxStudents;
    const qint64 current = group.currentStudents;
    const bool hasMax = max > 0;
    m_isFull = hasMax && current >= max;
    // The multiplication comes before the integer division, which would otherwise drop the
    // fraction: 18 of 25 gives 18000 / 25 = 720. The clamp keeps an overfull group inside the
    // bar's range: 30 of 25 gives 1200, shown as 1000, while the percentage text still reads 120%.
    // The test on hasMax also prevents a division by zero.
    m_bar->setValue(hasMax ? int(std::clamp<qint64>(current * 1000 / max, 0, 1000)) : 0);
    m_current->setText(QString::number(current));
    m_max->setText(hasMax ? QString::number(max) : QStringLiteral("بدون حد"));
    m_free->setText(hasMax ? QString::number(max - current) : QStringLiteral("غير محدود"));
    m_percent->setText(hasMax ? FormUtils::fixedHalfUp(double(current) / double(max) * 100.0, 0) + u'%'
                              : QStringLiteral("—"));

    // Without a fee the card is hidden, so the amounts left from an earlier group are not seen.
    // With a fee of 200 and 18 students the monthly amount is 3600.
    m_revenueCard->setVisible(group.monthlyFee.has_value());
    if (group.monthlyFee) {
        m_monthly->setText(WireFormats::realText(*group.monthlyFee * double(current)) + QStringLiteral(" ج"));
        m_perStudent->setText(WireFormats::realText(*group.monthlyFee) + QStringLiteral(" ج"));
    }
    applyTheme();
}

// Stores the new label in *value, which must point to a member that setGroup() fills later. The
// text stays empty until then. The figure stands above its caption.
QWidget *GroupStatisticsTab::_buildStatItem(
    const QString &label, Tone tone, const QString &name, QLabel **value)
{
    auto *item = new QWidget;
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    *value = new QLabel;
    (*value)->setObjectName(name);
    (*value)->setAlignment(Qt::AlignCenter);
    (*value)->setProperty("tone", int(tone));
    scaleFont(*value, 1.6, true);
    // The list holds plain pointers. They stay valid because the labels belong to this tab and are
    // not removed while it lives.
    m_toned.append({ *value, tone });
    auto *caption = new QLabel(label);
    caption->setAlignment(Qt::AlignCenter);
    StyleRole::set(caption, StyleRole::mutedText);
    column->addWidget(*value);
    column->addWidget(caption);
    return item;
}

// Like _buildStatItem(), but with the caption above the figure, a smaller scale and a fixed green
// tone.
QWidget *GroupStatisticsTab::_buildRevenueItem(const QString &label, const QString &name, QLabel **amount)
{
    auto *item = new QWidget;
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label);
    caption->setAlignment(Qt::AlignCenter);
    StyleRole::set(caption, StyleRole::mutedText);
    *amount = new QLabel;
    (*amount)->setObjectName(name);
    (*amount)->setAlignment(Qt::AlignCenter);
    scaleFont(*amount, 1.4, true);
    m_toned.append({ *amount, Tone::green });
    column->addWidget(caption);
    column->addWidget(*amount);
    return item;
}

// Reads the colours afresh on each run, so the same code serves a theme change and a change of
// m_isFull. A label missing from m_toned would keep its old colour.
void GroupStatisticsTab::applyTheme()
{
    for (const auto &[label, tone] : std::as_const(m_toned))
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(tone).strong.name()));
    const ToneColors fill = ToneColors::of(m_isFull ? Tone::red : Tone::green);
    const ToneColors track = ToneColors::of(Tone::grey);
    m_bar->setProperty("tone", int(m_isFull ? Tone::red : Tone::green));
    // The radius of 5px is half the bar's fixed height of 10, which rounds the ends fully; change
    // the two together.
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 5px; background: %1; }"
                                        "QProgressBar::chunk { border-radius: 5px; background: %2; }")
                             .arg(track.tint.name(), fill.filled.name()));
}
