/*
 * Draws the dashboard's figures as two sections: large gradient cards on top and a grid of smaller
 * ones below. setStats() stores the figures and the layout numbers, and render() rebuilds the
 * whole deck from them; the builders read the stored figures and change nothing. The centre
 * context, the width watcher and the theme manager also trigger render(), so anything a builder
 * needs must be in the members or be looked up at that moment.
 */
#include "features/dashboard/presentation/dashboard_stats_deck_widget.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_utils.h"
#include "core/widgets/responsive_utils.h"
#include "core/widgets/screen_util.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/max_extent_grid.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

QLinearGradient gradientOf(const QColor &from, const QColor &to)
{
    // The end points span a unit square, not pixels: painted unscaled, the whole change of colour
    // would fall within one pixel at the corner.
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// Titles, captions and figures start where the reading starts, whatever their script.
QLabel *sectionTitle(const QString &objectName, const QString &text)
{
    auto *title = new ElidedLabel(objectName);
    title->setFullText(text);
    title->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: %1px;").arg(qRound(ScreenUtil::sp(18))));
    return title;
}

// "+0.0" and the rest: the change lines are fixed, the dashboard has no earlier figures to compare.
QString noChange(const AppStrings &strings, QStringView arabicRest, QStringView englishRest)
{
    // The rest of the line follows the number directly, so it has to bring its own percent sign:
    // "% from yesterday" gives "+0.0% from yesterday".
    return QStringLiteral("+") + QString::number(0.0, 'f', 1) + strings.pick(arabicRest, englishRest);
}

// A large card on a gradient: its icon and caption, a figure in large type, a line below it and,
// at the end of the first row, an optional badge.
QFrame *heroCard(const QString &objectName, const QColor &from, const QColor &to, AppIcon icon,
    const QString &caption, QLabel *figure, QWidget *below, const QString &badge = {})
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    // The frame rule carries the object name because labels are QFrames too and would otherwise
    // paint the gradient again behind their text. The label rule reaches the labels inside the
    // card, so their own sheets below need to set just the font.
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { border-radius: 18px; background: qlineargradient(x1:0, y1:0, "
                       "x2:1, y2:1, stop:0 %2, stop:1 %3); } QLabel { color: white; background: "
                       "transparent; }")
            .arg(objectName, from.name(), to.name()));
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(AppIcons::pixmap(icon, qRound(ScreenUtil::sp(22)), Qt::white));
    auto *captionLabel = new ElidedLabel(objectName + QStringLiteral("Caption"));
    captionLabel->setFullText(caption);
    captionLabel->setStyleSheet(
        QStringLiteral("font-weight: 600; font-size: %1px;").arg(qRound(ScreenUtil::sp(14))));
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(iconLabel);
    top->addWidget(captionLabel, 1);
    if (!badge.isEmpty()) {
        auto *badgeLabel = new QLabel(badge);
        badgeLabel->setObjectName(objectName + QStringLiteral("Badge"));
        // A widget's own sheet wins over its parent's, so this background replaces the transparent
        // one from the card. An alpha of 51 out of 255 is a fifth of full white.
        badgeLabel->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 51); border-radius: 10px; "
                                                 "padding: 3px 10px; font-weight: bold;"));
        top->addWidget(badgeLabel);
    }
    // Replaces any sheet the caller put on the figure. `figure` and `below` arrive without a
    // parent, and the column makes them children of the card.
    figure->setStyleSheet(
        QStringLiteral("font-weight: 800; font-size: %1px;").arg(qRound(ScreenUtil::sp(34))));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(figure);
    column->addWidget(below);
    return card;
}

} // namespace

DashboardStatsDeckWidget::DashboardStatsDeckWidget(CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
    , m_width(new WindowWidthWatcher(this))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dashboardStatsDeck"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    // Listens to every change of the centre context, as whether the user is a manager is asked
    // again at each drawing.
    connect(&m_center, &ChangeNotifier::changed, this, &DashboardStatsDeckWidget::render);
    connect(m_width, &WindowWidthWatcher::wideChanged, this, &DashboardStatsDeckWidget::render);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &DashboardStatsDeckWidget::render);
    // Draws the deck once before the first setStats(), from the members' initial values.
    render();
}

void DashboardStatsDeckWidget::setStats(const DashboardStats &stats, int columns, int spacing)
{
    m_stats = stats;
    // Kept as given. The grid's builder raises a column count below 1 to 1 and a negative spacing
    // to 0.
    m_columns = columns;
    m_spacing = spacing;
    render();
}

void DashboardStatsDeckWidget::render()
{
    // The column is emptied first because everything below is made anew; otherwise each update
    // would add a second deck under the first.
    LayoutClearing::clearLater(m_column);
    m_column->addWidget(
        sectionTitle(QStringLiteral("heroTitle"), QStringLiteral("الرصد اللحظي (Hero KPIs)")));
    auto *heroes = new QWidget;
    heroes->setObjectName(QStringLiteral("heroCards"));
    // Side by side on a wide window, stacked on a narrow one. Qt mirrors LeftToRight under a
    // right-to-left layout, so the first card sits where the reading starts.
    auto *heroRow
        = new QBoxLayout(m_width->isWide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, heroes);
    heroRow->setContentsMargins(0, 0, 0, 0);
    heroRow->setSpacing(m_spacing);
    // The factors 3 and 2 divide the row: 1,000 pixels left after the spacing become 600 and 400,
    // as long as the cards' minimum widths allow it.
    heroRow->addWidget(_buildNextSessionHeroCard(), 3);
    // For other users the revenue card is not made at all rather than hidden, and the session card
    // has the row to itself.
    if (m_center.isManager())
        heroRow->addWidget(_buildRevenueHeroCard(), 2);
    m_column->addWidget(heroes);
    m_column->addWidget(
        sectionTitle(QStringLiteral("totalsTitle"), QStringLiteral("الإحصاءات العامة (General Totals)")));
    m_column->addWidget(_buildSecondaryStatsGrid());
}

QWidget *DashboardStatsDeckWidget::_buildNextSessionHeroCard() const
{
    const AppStrings strings = AppStrings::of();
    auto *time = new ElidedLabel(QStringLiteral("nextSessionTime"));
    // Time and name are separate optionals, and each falls back on its own: dashes for the time, a
    // sentence for the name.
    time->setFullText(m_stats.nextSessionTime.value_or(QStringLiteral("--:--")));
    auto *name = new ElidedLabel(QStringLiteral("nextSessionName"));
    name->setFullText(m_stats.nextSessionName.value_or(
        strings.pick(u"لا توجد حصص قادمة اليوم", u"No sessions scheduled today")));
    return heroCard(QStringLiteral("nextSessionCard"), QColor(0x0F766E), QColor(0x0D9488), AppIcon::clock,
        strings.pick(u"أقرب حصة الآن / اليوم", u"Next Session"), time, name, QStringLiteral("مباشر ⚡"));
}

QWidget *DashboardStatsDeckWidget::_buildRevenueHeroCard() const
{
    const AppStrings strings = AppStrings::of();
    auto *value = new ElidedLabel(QStringLiteral("todayRevenueValue"));
    value->setFullText(FormUtils::formatCurrency(m_stats.todayRevenue));
    auto *change = new QWidget;
    auto *changeRow = new QHBoxLayout(change);
    changeRow->setContentsMargins(0, 0, 0, 0);
    changeRow->setSpacing(4);
    auto *arrow = new QLabel;
    arrow->setPixmap(AppIcons::pixmap(AppIcon::arrowUp, qRound(ScreenUtil::sp(16)), Qt::white));
    auto *changeText = new QLabel(noChange(strings, u"% عن أمس", u"% from yesterday"));
    changeText->setObjectName(QStringLiteral("todayRevenueChange"));
    changeRow->addWidget(arrow);
    changeRow->addWidget(changeText);
    // Takes the spare width, so the arrow and its text stay together at the start of the line.
    changeRow->addStretch(1);
    return heroCard(QStringLiteral("todayRevenueCard"), QColor(0x047857), QColor(0x059669), AppIcon::money,
        strings.todayRevenue(), value, change);
}

// Makes the list afresh at each call, so the texts follow the language AppStrings gives at that
// moment. The fixed change lines go with a change of 0.0; the cards whose subtitle is a count pass
// std::nullopt instead. The attendance rate is rounded to a whole number, halves away from zero:
// 87.5 shows as "88%".
QList<DashboardStatsDeckWidget::SecondaryStat> DashboardStatsDeckWidget::secondaryStats() const
{
    const AppStrings strings = AppStrings::of();
    const QString fromLastWeek = noChange(strings, u"% عن الأسبوع الماضي", u"% from last week");
    const auto icon = [](AppIcon kind) { return AppIcons::icon(kind, Qt::white); };
    return {
        { QStringLiteral("totalStudentsStat"), strings.totalStudents(), QString::number(m_stats.studentCount),
            icon(AppIcon::school), QColor(0x3B82F6), 0.0, true, fromLastWeek,
            gradientOf(QColor(0x60A5FA), QColor(0x2563EB)) },
        { QStringLiteral("subjectsStat"), strings.subjects(), QString::number(m_stats.courseCount),
            icon(AppIcon::book), QColor(0x0EA5E9), std::nullopt, true,
            QString::number(m_stats.courseCount) + strings.pick(u" مواد مسجلة", u" registered subjects"),
            gradientOf(QColor(0x38BDF8), QColor(0x0284C7)) },
        { QStringLiteral("todaySessionsStat"), strings.todaySessions(),
            QString::number(m_stats.todaySessionsCount), icon(AppIcon::calendar), QColor(0xF59E0B),
            std::nullopt, true, QString::number(m_stats.completedSessions) + u' ' + strings.completed(),
            gradientOf(QColor(0xF59E0B), QColor(0xB45309)) },
        { QStringLiteral("attendanceRateStat"), strings.pick(u"نسبة الحضور", u"Attendance Rate"),
            QString::number(std::lround(m_stats.attendanceRate)) + u'%', icon(AppIcon::check),
            QColor(0x10B981), 0.0, true, fromLastWeek, gradientOf(QColor(0x34D399), QColor(0x059669)) },
        { QStringLiteral("activeGroupsStat"), strings.pick(u"المجموعات النشطة", u"Active Groups"),
            QString::number(m_stats.groupCount), icon(AppIcon::groups), QColor(0x8B5CF6), std::nullopt, true,
            QString::number(m_stats.fullGroups) + strings.pick(u" مجموعة مكتملة", u" full groups"),
            gradientOf(QColor(0xA78BFA), QColor(0x7C3AED)) },
    };
}

QWidget *DashboardStatsDeckWidget::_buildSecondaryStatsGrid() const
{
    QList<QWidget *> cards;
    for (const SecondaryStat &stat : secondaryStats()) {
        auto *card = new StatCard(stat.title, stat.value, stat.subtitle, stat.icon, stat.color);
        card->setObjectName(stat.objectName);
        card->setChange(stat.change);
        card->setPositive(stat.isPositive);
        card->setGradient(stat.gradient);
        cards.append(card);
    }
    // A given number of equal columns, each cell as wide as the ratio allows but never lower than
    // its card needs; the grid's height follows from its width and is never squeezed.
    const double aspectRatio = ResponsiveUtils::getGridAspectRatio(this);
    // A ratio of zero or less cannot size a cell, so square cells stand in for it. The number of
    // columns is left to the rule set below.
    auto *grid = new MaxExtentGrid(0, qMax(0, m_spacing), aspectRatio > 0 ? aspectRatio : 1);
    grid->setObjectName(QStringLiteral("secondaryStatsGrid"));
    // The window's columns, fewer where the deck is too narrow for them (a window of 1,024 pixels
    // beside the sidebar): a card narrower than this cuts its title and lays its change over its icon.
    constexpr int narrowestCard = 160;
    // At least 1, because qBound() below needs an upper bound that is not under its lower one.
    const int columns = qMax(1, m_columns);
    const int gap = qMax(0, m_spacing);
    // n cards need n * 160 plus n - 1 gaps, so adding one gap to the width lets a plain division
    // count them. With a gap of 16 and 5 columns, 700 pixels give 716 / 176 = 4, 900 give 5, and
    // 100 give 0, raised to 1. The values are captured by copy because the grid keeps the rule
    // after this method returns.
    grid->setColumnRule(
        [columns, gap](int width) { return qBound(1, (width + gap) / (narrowestCard + gap), columns); });
    grid->setSizing({ .cellsFitCards = true, .wholePixels = true, .heightIsMinimum = true });
    grid->setCards(cards);
    return grid;
}
