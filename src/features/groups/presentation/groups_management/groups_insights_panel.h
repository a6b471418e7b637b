#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

#include "core/theme/app_icons.h"
#include "features/groups/domain/groups_insights.h"

// The smart insights box above the search field: its header ("رؤى ذكية 🧠", the "AI" badge) and
// one tinted row per insight, with a button for those that have an action.
class GroupsInsightsPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupsInsightsPanel)
public:
    explicit GroupsInsightsPanel(const QList<GroupInsight> &insights, QWidget *parent = nullptr);

    // An insight's colour and icon in the active theme.
    static QColor colorOf(GroupInsightKind kind, bool dark);
    static AppIcon iconOf(GroupInsightKind kind);

signals:
    void actionTriggered(const GroupInsight &insight);

private:
    QWidget *buildHeader(bool dark);
    QWidget *_buildInsightItem(const GroupInsight &insight, bool dark);
};
