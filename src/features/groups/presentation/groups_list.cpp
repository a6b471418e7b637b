/*
 * Draws the bloc's filtered groups and builds the whole view again whenever the state or the theme
 * changes. render picks one of three views of the results stack: spinner, no-results message or
 * cards. groupCard makes a row from a copy of the group's texts and from the theme's colours at
 * that moment, which is why a theme change needs a full render and not just a repaint. Nothing is
 * kept in a card between two renders.
 */
#include "features/groups/presentation/groups_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/groups/bloc/groups_bloc.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/results_stack.h"

namespace {

// An empty text counts as missing, so the fallback covers both cases.
QString orElse(const std::optional<QString> &text, const QString &fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}

// A round badge holding the groups icon.
class GroupBadge final : public QLabel
{
public:
    // The icon is drawn once in the current theme's colour, while paintEvent reads the circle's
    // colour at each paint. After a theme change the two match again only in a new badge.
    GroupBadge()
    {
        setFixedSize(40, 40);
        setAlignment(Qt::AlignCenter);
        const RoleColors &roles = ThemeManager::instance().theme().roles;
        setPixmap(AppIcons::pixmap(AppIcon::groups, 22, roles.onFilled, devicePixelRatioF()));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeManager::instance().theme().roles.badgeStart);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // The circle has to be finished before the label paints the icon over it: QLabel opens its
        // own painter, and a widget can have just one active at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// One group as a list row: badge; bold name; "subject • teacher" and the schedule with the place
// (two lines at most, cut with an ellipsis); the occupancy over a chevron. It opens nothing.
QWidget *groupCard(const Group &group, const QWidget *context)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("groupCard_") + group.id);
    StyleRole::set(card, StyleRole::card);

    auto *name = new ElidedLabel(QStringLiteral("groupName"));
    name->setFullText(group.groupName);
    name->setFont(AppTypography::bodyLargeStyle().withWeight(700).font());

    // A missing part gets a placeholder and is not left out, so the line keeps its two halves
    // around the dot.
    const QString who = orElse(group.courseName, QStringLiteral("بدون مادة")) + QStringLiteral(" • ")
        + orElse(group.teacherName, QStringLiteral("بدون معلم"));
    QString when = group.scheduleText();
    if (group.locationName && !group.locationName->isEmpty())
        when += QStringLiteral(" • ") + *group.locationName;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    // Each subtitle line is cut on its own when the card is too narrow for it.
    for (const auto &[objectName, text] :
        { std::pair { "groupTeaching", who }, std::pair { "groupSchedule", when } }) {
        auto *line = new ElidedLabel(QString::fromLatin1(objectName));
        line->setFont(AppTypography::bodySmallStyle().font());
        StyleRole::set(line, StyleRole::mutedText);
        line->setFullText(text);
        texts->addWidget(line);
    }

    // A maximum below 1 means there is no capacity to show: 12 students of 25 give "12/25", but 12
    // with a maximum of 0 give "12".
    const QString occupancy = group.maxStudents >= 1
        ? QStringLiteral("%1/%2").arg(group.currentStudents).arg(group.maxStudents)
        : QString::number(group.currentStudents);
    auto *count = new QLabel(occupancy);
    count->setObjectName(QStringLiteral("groupOccupancy"));
    count->setFont(AppTypography::bodyLargeStyle().withWeight(700).font());
    count->setAlignment(Qt::AlignCenter);
    // "12/25" reads left to right in every language.
    count->setLayoutDirection(Qt::LeftToRight);
    auto *trailing = new QVBoxLayout;
    trailing->setSpacing(0);
    // This stretch and the one after the chevron share the spare height, which centres the count
    // and chevron in the row.
    trailing->addStretch();
    trailing->addWidget(count);
    const QColor muted = ThemeManager::instance().theme().roles.emptyIcon;
    QPixmap chevron = AppIcons::pixmap(AppIcon::chevronForward, 16, muted, context->devicePixelRatioF());
    // The chevron is mirrored horizontally so that it points along the reading direction. The
    // context's direction is used because the card has no parent yet.
    if (context->layoutDirection() == Qt::RightToLeft)
        chevron = chevron.transformed(QTransform().scale(-1, 1));
    auto *chevronLabel = new QLabel;
    chevronLabel->setPixmap(chevron);
    chevronLabel->setAlignment(Qt::AlignCenter);
    trailing->addWidget(chevronLabel);
    trailing->addStretch();

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new GroupBadge, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addLayout(trailing);
    return card;
}

} // namespace

GroupsList::GroupsList(GroupsBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_results(new ResultsStack(QStringLiteral("groupsList")))
{
    setObjectName(QStringLiteral("groupsList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_results);
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &GroupsList::render);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &GroupsList::render);
    // Shows the state the bloc already holds; the signal reports just later changes, so without
    // this call the list would stay blank until the next one.
    render();
}

void GroupsList::render()
{
    const GroupsState &state = m_bloc.state();
    // Loading is tested first, so that a list still empty during a load shows the spinner and not
    // the no-results message. For any other status, the filtered groups alone decide what is
    // shown.
    if (state.status == GroupsStatus::loading) {
        m_results->showLoading();
    } else if (state.filteredGroups.isEmpty()) {
        m_results->showNoResults(AppStrings::of().noGroups());
    } else {
        QList<QWidget *> cards;
        for (const Group &group : state.filteredGroups)
            cards.append(groupCard(group, this));
        m_results->showCards(cards);
    }
}
