/*
 * Turns a list of insights into a tinted box with a header and one row per insight. The kind of an
 * insight picks its colour and icon through two static lookups; its title, message and optional
 * action text are shown as they come. A row's button emits actionTriggered with the whole insight
 * and leaves the reaction to the owner. The box is filled once, in the constructor, so new
 * insights or another theme need a new panel.
 */
#include "features/groups/presentation/groups_management/groups_insights_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/widgets/screen_util.h"
#include "features/groups/presentation/groups_management/groups_screen_style.h"

using GroupsScreenStyle::iconLabel;
using GroupsScreenStyle::rgba;

// Lists every kind it knows without a default label, which lets compilers warn about a kind added
// later. Such a kind would still get a colour: the teal after the switch, shared with averageTip.
QColor GroupsInsightsPanel::colorOf(GroupInsightKind kind, bool dark)
{
    switch (kind) {
    case GroupInsightKind::fullGroups:
        return ToneColors::of(Tone::orange, dark).strong;
    case GroupInsightKind::bestGroup:
    case GroupInsightKind::averageGreat:
        return ToneColors::of(Tone::green, dark).strong;
    case GroupInsightKind::groupsNeedingStudents:
        return ToneColors::of(Tone::blue, dark).strong;
    case GroupInsightKind::commonGrade:
        return ToneColors::of(Tone::purple, dark).strong;
    // A fixed pair, lighter for the dark theme and deeper for the light one, instead of a tone.
    case GroupInsightKind::activeTeacher:
        return dark ? QColor(0xFBBF24) : QColor(0xB45309);
    case GroupInsightKind::averageTip:
        break;
    }
    return dark ? QColor(0x2DD4BF) : QColor(0x0F766E);
}

// Built like colorOf but with a different fallback: here averageGreat leaves the switch, so a kind
// that is not listed would get the trendingUp icon along with colorOf's teal.
AppIcon GroupsInsightsPanel::iconOf(GroupInsightKind kind)
{
    switch (kind) {
    case GroupInsightKind::fullGroups:
        return AppIcon::groups;
    case GroupInsightKind::bestGroup:
        return AppIcon::analytics;
    case GroupInsightKind::groupsNeedingStudents:
        return AppIcon::person;
    case GroupInsightKind::commonGrade:
        return AppIcon::school;
    case GroupInsightKind::activeTeacher:
        return AppIcon::bolt;
    case GroupInsightKind::averageTip:
        return AppIcon::info;
    case GroupInsightKind::averageGreat:
        break;
    }
    return AppIcon::trendingUp;
}

// An empty list would give a box with nothing but the header. The groups screen avoids this by not
// building a panel when there are no insights.
GroupsInsightsPanel::GroupsInsightsPanel(const QList<GroupInsight> &insights, QWidget *parent)
    : QFrame(parent)
{
    // Read once and passed down, so that header and rows agree on the theme. A later switch does
    // not reach this panel; the screen replaces it when the theme changes.
    const bool dark = ThemeManager::instance().isDark();
    setObjectName(QStringLiteral("insightsPanel"));
    // The id selector limits gradient, border and radius to the panel. Without it the children
    // would inherit the same rules and draw their own boxes.
    setStyleSheet(dark ? QStringLiteral("#insightsPanel { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                        " stop:0 #3A2617, stop:1 #2B1F14); border: 1px solid #5C3B1E;"
                                        " border-radius: 16px; }")
                       : QStringLiteral("#insightsPanel { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                        " stop:0 #FFF7ED, stop:1 #FEF3C7); border: 1px solid #FED7AA;"
                                        " border-radius: 16px; }"));
    auto *column = new QVBoxLayout(this);
    const int pad = int(ScreenUtil::w(16));
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(10);
    column->addWidget(buildHeader(dark));
    for (const GroupInsight &insight : insights)
        column->addWidget(_buildInsightItem(insight, dark));
}

// Lays out the icon tile, the titles and the badge in one row; the titles take the spare width.
QWidget *GroupsInsightsPanel::buildHeader(bool dark)
{
    const QColor orange = ToneColors::of(Tone::orange, dark).strong;
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel *tile = iconLabel(AppIcon::analytics, Qt::white, 22, this);
    tile->setFixedSize(40, 40);
    // The same orange in both themes, since the icon on it is always white.
    tile->setStyleSheet(QStringLiteral("background: #EA580C; border-radius: 10px;"));
    row->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("رؤى ذكية 🧠"));
    title->setObjectName(QStringLiteral("insightsTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(int(ScreenUtil::sp(16))));
    auto *subtitle = new QLabel(QStringLiteral("تحليل ذكي لمجموعاتك"));
    subtitle->setObjectName(QStringLiteral("insightsSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::grey, dark).strong.name()));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("aiBadge"));
    // The badge's own text colour at 15 percent opacity, so the tint matches the text in either
    // theme.
    badge->setStyleSheet(
        QStringLiteral("#aiBadge { background: %1; border-radius: 10px; }").arg(rgba(orange, 0.15)));
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(8, 3, 8, 3);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(iconLabel(AppIcon::bolt, orange, 14, this));
    auto *ai = new QLabel(QStringLiteral("AI"));
    ai->setObjectName(QStringLiteral("aiBadgeText"));
    ai->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(orange.name()));
    badgeRow->addWidget(ai);
    row->addWidget(badge, 0, Qt::AlignTop);
    return header;
}

// One colour, taken from the kind, drives the border, the icon and the action button. Title and
// message keep neutral colours so that they stay readable.
QWidget *GroupsInsightsPanel::_buildInsightItem(const GroupInsight &insight, bool dark)
{
    const QColor colour = colorOf(insight.kind, dark);
    auto *item = new QFrame;
    item->setObjectName(QStringLiteral("insightItem"));
    // On dark the row is filled with its own colour at 14 percent; on light it is white at 70
    // percent, which lets the panel's gradient show through. The border uses the colour at 35
    // percent in both.
    item->setStyleSheet(
        QStringLiteral("#insightItem { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(dark ? rgba(colour, 0.14) : rgba(Qt::white, 0.7), rgba(colour, 0.35)));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(iconOf(insight.kind), colour, 22, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(insight.title);
    title->setObjectName(QStringLiteral("insightTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *message = new QLabel(insight.message);
    message->setObjectName(QStringLiteral("insightMessage"));
    // Long messages grow downwards instead of forcing the panel wider.
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::grey, dark).strong.name()));
    texts->addWidget(title);
    texts->addWidget(message);
    row->addLayout(texts, 1);
    // An insight without an action gets no button, and its texts then take the full width.
    if (insight.action) {
        auto *button = new QPushButton(*insight.action);
        button->setObjectName(QStringLiteral("insightAction"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                             " font-weight: bold; padding: 6px 10px; }"
                                             " QPushButton:hover { background: %2; border-radius: 8px; }")
                                  .arg(colour.name(), rgba(colour, 0.12)));
        // The insight is captured by value, because the list passed to the constructor may be gone
        // by the time of the click. The groups screen, for one, passes a local list.
        connect(button, &QPushButton::clicked, this, [this, insight] { emit actionTriggered(insight); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    return item;
}
