/*
 * Runs a fixed series of rules over the loaded groups, each giving one insight or none, and keeps
 * the first few results. The rules share no state; those about fullness all read occupancyOf(),
 * and the two about frequency share one counting helper. Their order is also their priority, since
 * the cut falls on the last ones.
 */
#include "features/groups/domain/groups_insights.h"

#include <QPair>

#include <algorithm>

#include "core/constants/educational_consts.h"
#include "core/utils/form_utils.h"
#include "features/groups/domain/groups_summary.h"

namespace {

QString whole(double value)
{
    return QString::number(FormUtils::wholePart(value));
}

// The name counted most often; a tie goes to the name that first occurs later. Names are counted
// in the order they first occur.
QPair<QString, int> mostCounted(const QList<QString> &names)
{
    // A list rather than a hash, because the order of first occurrence decides ties.
    QList<QPair<QString, int>> counts;
    for (const QString &name : names) {
        auto found = std::find_if(
            counts.begin(), counts.end(), [&](const auto &entry) { return entry.first == name; });
        if (found == counts.end())
            counts.append({ name, 1 });
        else
            ++found->second;
    }
    QPair<QString, int> best { QString(), 0 };
    for (const auto &entry : counts) {
        // The "or equal" lets a later entry win a tie: A, B, B, A counts A 2 and B 2, and B is
        // returned. No names at all give an empty name with 0.
        if (entry.second >= best.second)
            best = entry;
    }
    return best;
}

std::optional<GroupInsight> fullGroups(const QList<Group> &groups)
{
    // Either sign is enough: a group marked full counts at any occupancy, and 27 of 30 (90 %)
    // counts under any status.
    const auto count = std::count_if(groups.begin(), groups.end(), [](const Group &group) {
        return group.status == GroupStatus::full || occupancyOf(group) >= GroupsInsights::fullAt;
    });
    if (count == 0)
        return std::nullopt;
    return GroupInsight { GroupInsightKind::fullGroups,
        QString::number(count) + QStringLiteral(" مجموعة ممتلئة"),
        QStringLiteral("قد تحتاج لإنشاء مجموعات جديدة لاستيعاب المزيد من الطلاب"),
        QStringLiteral("إضافة مجموعة"), std::nullopt };
}

std::optional<GroupInsight> bestGroup(const QList<Group> &groups)
{
    // Points into the caller's list, which outlives the loop; the insight receives its own copy of
    // the group.
    const Group *best = nullptr;
    for (const Group &group : groups) {
        // Only active groups from 70 up to but not including 90 qualify, so a group at 90 is
        // reported as full rather than best.
        const double occupancy = occupancyOf(group);
        if (group.status != GroupStatus::active || occupancy < GroupsInsights::bestFrom
            || occupancy >= GroupsInsights::fullAt)
            continue;
        // On equal occupancy the group later in the list replaces the earlier one.
        if (!best || occupancy >= occupancyOf(*best))
            best = &group;
    }
    if (!best)
        return std::nullopt;
    return GroupInsight { GroupInsightKind::bestGroup, QStringLiteral("أفضل مجموعة: ") + best->groupName,
        QStringLiteral("نسبة إشغال ") + whole(occupancyOf(*best)) + QStringLiteral("% - أداء ممتاز!"),
        QStringLiteral("عرض التفاصيل"), *best };
}

std::optional<GroupInsight> groupsNeedingStudents(const QList<Group> &groups)
{
    // The capacity test matters because occupancyOf() gives 0 for a group without one, which would
    // otherwise pass as nearly empty.
    const auto count = std::count_if(groups.begin(), groups.end(), [](const Group &group) {
        return group.status == GroupStatus::active && group.maxStudents > 0
            && occupancyOf(group) < GroupsInsights::needsStudentsBelow;
    });
    if (count == 0)
        return std::nullopt;
    return GroupInsight { GroupInsightKind::groupsNeedingStudents,
        QString::number(count) + QStringLiteral(" مجموعة تحتاج طلاب"),
        QStringLiteral("يمكنك تسجيل طلاب جدد في هذه المجموعات"), QStringLiteral("عرض المجموعات"),
        std::nullopt };
}

std::optional<GroupInsight> commonGrade(const QList<Group> &groups)
{
    QList<QString> grades;
    for (const Group &group : groups) {
        if (group.gradeLevel)
            grades.append(*group.gradeLevel);
    }
    if (grades.isEmpty())
        return std::nullopt;
    // The total in the message is the number of all groups, including those without a grade, so
    // the count can be 3 of 5 even when only three groups have one.
    const QPair<QString, int> top = mostCounted(grades);
    return GroupInsight { GroupInsightKind::commonGrade,
        QStringLiteral("أكثر المراحل: ") + EducationalStages::getShortName(top.first),
        QString::number(top.second) + QStringLiteral(" مجموعة من إجمالي ") + QString::number(groups.size()),
        std::nullopt, std::nullopt };
}

std::optional<GroupInsight> activeTeacher(const QList<Group> &groups)
{
    QList<QString> names;
    for (const Group &group : groups) {
        if (group.teacherName && !group.teacherName->isEmpty())
            names.append(*group.teacherName);
    }
    // A busiest teacher means something only in comparison, so at least two different names are
    // needed. The count still runs over the full list with its repeats.
    QList<QString> distinct = names;
    distinct.removeDuplicates();
    if (distinct.size() < 2)
        return std::nullopt;
    const QPair<QString, int> top = mostCounted(names);
    return GroupInsight { GroupInsightKind::activeTeacher, QStringLiteral("أكثر المعلمين نشاطاً"),
        top.first + QStringLiteral(" - ") + QString::number(top.second) + QStringLiteral(" مجموعة"),
        std::nullopt, std::nullopt };
}

std::optional<GroupInsight> averageOccupancy(const QList<Group> &groups)
{
    // Groups without a capacity add 0 yet still count in the divisor, so they pull the mean down:
    // 80, 40 and 0 give 40.
    double sum = 0;
    for (const Group &group : groups)
        sum += occupancyOf(group);
    const double mean = groups.isEmpty() ? 0 : sum / double(groups.size());
    // One or two groups get no advice to merge, however empty they are; this also keeps an empty
    // list, with its mean of 0, silent.
    if (mean < 50 && groups.size() > 2) {
        return GroupInsight { GroupInsightKind::averageTip, QStringLiteral("نصيحة ذكية"),
            QStringLiteral("متوسط الإشغال ") + whole(mean)
                + QStringLiteral("% - فكر في دمج بعض المجموعات لتحسين الكفاءة"),
            std::nullopt, std::nullopt };
    }
    // A mean from 50 to 80, both included, yields no insight.
    if (mean > 80) {
        return GroupInsight { GroupInsightKind::averageGreat, QStringLiteral("أداء رائع! 🎉"),
            QStringLiteral("متوسط إشغال ") + whole(mean) + QStringLiteral("% - مجموعاتك تعمل بكفاءة عالية"),
            std::nullopt, std::nullopt };
    }
    return std::nullopt;
}

} // namespace

QList<GroupInsight> GroupsInsights::analyze(const QList<Group> &groups)
{
    QList<GroupInsight> insights;
    // The rules share one signature, so they can sit in one list. The average comes last and is
    // dropped whenever four others have something to say.
    for (const auto rule :
        { fullGroups, bestGroup, groupsNeedingStudents, commonGrade, activeTeacher, averageOccupancy }) {
        if (std::optional<GroupInsight> insight = rule(groups))
            insights.append(std::move(*insight));
    }
    if (insights.size() > maxShown)
        insights.resize(maxShown);
    return insights;
}
