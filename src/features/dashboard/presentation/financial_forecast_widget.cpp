/*
 * Shows one forecast as a card and rebuilds its contents whenever the forecast or the theme
 * changes. The constructor and setData() store both values and then call build(), which clears the
 * column, adds the header and any message, and ends with addProjection() or addTips() depending on
 * hasData. These methods take no arguments and read m_forecast and m_isDark, so both must be
 * stored before build() runs. The status word is turned into a text and a colour by two static
 * lookups, and that colour tints the badge, the message and the progress bar alike.
 */
#include "features/dashboard/presentation/financial_forecast_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

#include "core/fonts/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/contrast.h"
#include "core/utils/form_utils.h"
#include "core/widgets/screen_util.h"
#include "features/dashboard/presentation/dashboard_palette.h"
#include "shared/widgets/layout_clearing.h"

namespace {

// The bar's steps: fine enough for any month.
constexpr int progressSteps = 1000;

// Six hex digits carry no alpha; QColor built from such a number ignores the missing part and is
// solid.
const QColor warningOrange(0xF97316);
const QColor growthGreen(0x22C55E);
const QColor growthRed(0xEF4444);

// A green-tinted card in either theme.
QColor forecastCard(bool isDark)
{
    // Also the background that text colours are matched against, so the card and its labels must
    // take it from here.
    return isDark ? QColor(0x14261D) : QColor(0xF0FDF4);
}

// The label comes back without a parent; the layout it is added to gives it one, so a caller has
// to place it. The style is bare declarations without a selector, so it applies to the label
// itself.
QLabel *textLabel(const QString &objectName, const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setStyleSheet(style);
    return label;
}

// A row of its own widget, so that clearing the column takes its contents too.
QHBoxLayout *rowIn(QVBoxLayout *column, const QString &objectName)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    // Without the default margins the row lines up with the labels added straight to the column.
    layout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);
    return layout;
}

} // namespace

FinancialForecastWidget::FinancialForecastWidget(
    const FinancialForecast &forecast, bool isDark, QWidget *parent)
    : QFrame(parent)
    , m_forecast(forecast)
    , m_isDark(isDark)
    , m_column(new QVBoxLayout(this))
{
    // The name is set before build(), whose style sheet selects the card by it.
    setObjectName(QStringLiteral("financialForecastCard"));
    m_column->setContentsMargins(18, 18, 18, 18);
    m_column->setSpacing(12);
    build();
}

void FinancialForecastWidget::setData(const FinancialForecast &forecast, bool isDark)
{
    // Equal input returns early, because build() would throw away and recreate the whole content
    // for nothing.
    if (forecast == m_forecast && isDark == m_isDark)
        return;
    m_forecast = forecast;
    m_isDark = isDark;
    build();
}

QString FinancialForecastWidget::_getStatusLabel(const QString &status)
{
    // The comparison is exact and case-sensitive: "growing" matches, while "Growing" or an empty
    // status falls through to the last line.
    if (status == u"surging")
        return QStringLiteral("🚀 نمو استثنائي");
    if (status == u"growing")
        return QStringLiteral("📈 نمو إيجابي");
    if (status == u"stable")
        return QStringLiteral("⚖️ مستقر");
    if (status == u"declining")
        return QStringLiteral("⚠️ انخفاض");
    if (status == u"critical")
        return QStringLiteral("🔴 تحذير");
    return QStringLiteral("🆕 جديد");
}

// Knows the same five words as _getStatusLabel(). A status added to one has to be added to the
// other, or the badge would pair a specific text with the fallback grey.
QColor FinancialForecastWidget::_getStatusColor(const QString &status)
{
    if (status == u"surging")
        return QColor(0x388E3C);
    if (status == u"growing")
        return QColor(0x4CAF50);
    if (status == u"stable")
        return QColor(0x2196F3);
    if (status == u"declining")
        return QColor(0xFF9800);
    if (status == u"critical")
        return QColor(0xF44336);
    return QColor(0x9E9E9E);
}

// Both labels take their names from the chip's: "forecastArrears" gives "forecastArrearsCaption"
// and "forecastArrearsValue". The chip has no parent until the caller adds it to a row.
QWidget *FinancialForecastWidget::_buildStatChip(
    const QString &objectName, const QString &caption, const QString &value, bool isDark, bool isWarning)
{
    auto *chip = new QWidget;
    chip->setObjectName(objectName);
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(textLabel(objectName + QStringLiteral("Caption"), caption,
        QStringLiteral("color: %1; font-size: %2px;")
            .arg(DashboardPalette::mutedText(isDark).name())
            .arg(qRound(ScreenUtil::sp(11)))));
    // The style names no colour, since that is set separately below from the wanted colour and the
    // card behind the text.
    auto *valueLabel = textLabel(objectName + QStringLiteral("Value"), value,
        QStringLiteral("font-weight: bold; font-size: %1px;").arg(qRound(ScreenUtil::sp(13))));
    const QColor normal = isDark ? QColor(0xD1D5DB) : QColor(0x166534);
    DashboardPalette::setStateTextColor(valueLabel, isWarning ? warningOrange : normal, forecastCard(isDark));
    column->addWidget(valueLabel);
    return chip;
}

void FinancialForecastWidget::build()
{
    const QColor statusColor = _getStatusColor(m_forecast.status);
    const QColor card = forecastCard(m_isDark);
    // The id selector keeps the background and border on the card; bare declarations would reach
    // the rows and labels inside it as well.
    setStyleSheet(QStringLiteral("QFrame#financialForecastCard { background: %1; border: 1px solid %2; "
                                 "border-radius: 20px; }")
                      .arg(card.name(), DashboardPalette::css(QColor(0x22C55E), m_isDark ? 0.35 : 0.3)));
    // The old rows have to go before new ones are added, or a second build() would append its
    // content below the first. On the first call the column is still empty.
    LayoutClearing::clearNow(m_column);

    QHBoxLayout *header = rowIn(m_column, QStringLiteral("forecastHeader"));
    header->setSpacing(8);
    // The stretch of 1 gives the title the spare width and so pushes the badge to the far edge.
    header->addWidget(textLabel(QStringLiteral("forecastTitle"), QStringLiteral("التنبؤ المالي 💰"),
                          QStringLiteral("color: %1; font-weight: bold; font-size: %2px;")
                              .arg(DashboardPalette::strongText(m_isDark).name())
                              .arg(qRound(ScreenUtil::sp(15)))),
        1);
    auto *badge = textLabel(QStringLiteral("forecastStatusBadge"), _getStatusLabel(m_forecast.status),
        QStringLiteral("background: %1; border-radius: 10px; padding: 3px 10px; "
                       "font-weight: 600; font-size: %2px;")
            .arg(DashboardPalette::css(statusColor, 0.15))
            .arg(qRound(ScreenUtil::sp(11))));
    // The badge is tinted with the status colour at 0.15 over the card, so its text is matched
    // against that same blend. The two 0.15 values must change together; the message below does
    // the same with 0.12.
    DashboardPalette::setStateTextColor(badge, statusColor, Contrast::blend(card, statusColor, 0.15));
    header->addWidget(badge);

    // An empty message adds no label, which would otherwise show as an empty tinted band.
    if (!m_forecast.message.isEmpty()) {
        auto *message = textLabel(QStringLiteral("forecastMessage"), m_forecast.message,
            QStringLiteral("background: %1; border-radius: 12px; padding: 8px 12px; "
                           "font-size: %2px;")
                .arg(DashboardPalette::css(statusColor, 0.12))
                .arg(qRound(ScreenUtil::sp(12))));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        DashboardPalette::setStateTextColor(
            message, m_isDark ? QColor(0xD1D5DB) : statusColor, Contrast::blend(card, statusColor, 0.12));
        m_column->addWidget(message);
    }

    if (m_forecast.hasData)
        addProjection();
    else
        addTips();
}

void FinancialForecastWidget::addProjection()
{
    const QColor statusColor = _getStatusColor(m_forecast.status);
    const QColor muted = DashboardPalette::mutedText(m_isDark);
    m_column->addWidget(
        textLabel(QStringLiteral("forecastCaption"), QStringLiteral("الدخل المتوقع لنهاية الشهر"),
            QStringLiteral("color: %1; font-size: %2px;").arg(muted.name()).arg(qRound(ScreenUtil::sp(12)))));

    QHBoxLayout *figureRow = rowIn(m_column, QStringLiteral("forecastFigureRow"));
    figureRow->setSpacing(8);
    figureRow->addWidget(
        textLabel(QStringLiteral("forecastProjected"), FormUtils::formatCurrency(m_forecast.projectedRevenue),
            QStringLiteral("color: %1; font-family: '%2'; font-weight: bold; font-size: %3px;")
                .arg(DashboardPalette::strongText(m_isDark).name(), AppFonts::outfit)
                .arg(qRound(ScreenUtil::sp(26)))));
    // Growth of exactly zero has no badge. Otherwise the percentage is rounded to a whole number:
    // 12.6 shows as "+13%" and -7.2 as "-7%". The plus is added by hand because QString::number()
    // writes only the minus.
    if (m_forecast.growthPercent != 0) {
        const bool up = m_forecast.growthPercent > 0;
        const QColor color = up ? growthGreen : growthRed;
        auto *growth = textLabel(QStringLiteral("forecastGrowthBadge"),
            (up ? QStringLiteral("+") : QString()) + QString::number(std::lround(m_forecast.growthPercent))
                + u'%',
            QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px; font-weight: bold; "
                           "font-size: %2px;")
                .arg(DashboardPalette::css(color, 0.15))
                .arg(qRound(ScreenUtil::sp(12))));
        DashboardPalette::setStateTextColor(
            growth, color, Contrast::blend(forecastCard(m_isDark), color, 0.15));
        figureRow->addWidget(growth, 0, Qt::AlignVCenter);
    }
    figureRow->addStretch(1);

    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("forecastProgress"));
    // The bar counts in whole numbers, so the month's fraction is scaled: 0.5 becomes 500 of 1000.
    // The range must be set before the value, since QProgressBar ignores a value outside its range
    // and starts with 0 to 100.
    progress->setRange(0, progressSteps);
    progress->setValue(qRound(m_forecast.monthProgress() * progressSteps));
    progress->setTextVisible(false);
    // The height is twice the 4px radius in the style below, which makes the ends fully round.
    progress->setFixedHeight(8);
    progress->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; } "
                       "QProgressBar::chunk { background: %2; border-radius: 4px; }")
            .arg(DashboardPalette::track(m_isDark).name(), statusColor.name()));
    m_column->addWidget(progress);

    QHBoxLayout *figures = rowIn(m_column, QStringLiteral("forecastFigures"));
    figures->setSpacing(16);
    figures->addWidget(_buildStatChip(QStringLiteral("forecastCurrent"), QStringLiteral("الحالي"),
        FormUtils::formatCurrency(m_forecast.currentRevenue), m_isDark));
    // Arrears above zero turn the value orange; the current revenue leaves the warning flag at its
    // default and keeps the normal colour.
    figures->addWidget(_buildStatChip(QStringLiteral("forecastArrears"), QStringLiteral("المتأخرات"),
        FormUtils::formatCurrency(m_forecast.pendingInvoices), m_isDark, m_forecast.pendingInvoices > 0));
    // The stretch keeps the two chips together and moves the day count to the far edge, where it
    // is aligned with the bottom of the chips. Day 12 of 30 reads "12/30" after the word for day.
    figures->addStretch(1);
    figures->addWidget(
        textLabel(QStringLiteral("forecastDays"),
            QStringLiteral("يوم ") + QString::number(m_forecast.daysPassed) + u'/'
                + QString::number(m_forecast.daysTotal),
            QStringLiteral("color: %1; font-size: %2px;").arg(muted.name()).arg(qRound(ScreenUtil::sp(11)))),
        0, Qt::AlignBottom);

    // A last month without revenue gets no line.
    if (m_forecast.lastMonthRevenue > 0) {
        m_column->addWidget(textLabel(QStringLiteral("forecastLastMonth"),
            QStringLiteral("الشهر الماضي: ") + FormUtils::formatCurrency(m_forecast.lastMonthRevenue),
            QStringLiteral("color: %1; font-size: %2px;").arg(muted.name()).arg(qRound(ScreenUtil::sp(11)))));
    }
}

// Adds one row per tip in the order given. With no tips nothing is added, and the card ends after
// the header and any message.
void FinancialForecastWidget::addTips()
{
    const QColor text = DashboardPalette::strongText(m_isDark);
    for (const QString &tip : m_forecast.tips) {
        QHBoxLayout *row = rowIn(m_column, QStringLiteral("forecastTipRow"));
        row->setSpacing(8);
        auto *bulb = new QLabel;
        // The icon is drawn for the pixel ratio the card has at this moment and keeps it until the
        // next build().
        bulb->setPixmap(AppIcons::pixmap(
            AppIcon::lightbulb, qRound(ScreenUtil::sp(16)), QColor(0xF59E0B), devicePixelRatioF()));
        // Aligned to the top, the bulb stays beside the first line when the tip wraps over
        // several.
        row->addWidget(bulb, 0, Qt::AlignTop);
        auto *label = textLabel(QStringLiteral("forecastTip"), tip,
            QStringLiteral("color: %1; font-size: %2px;").arg(text.name()).arg(qRound(ScreenUtil::sp(12))));
        label->setWordWrap(true);
        row->addWidget(label, 1);
    }
}
