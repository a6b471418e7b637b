/*
 * Checks the short insights drawn from a list of groups, and the figures summed over it.
 * Occupancy, the students as a percentage of the capacity, drives most of the rules; status, grade
 * and teacher drive the rest. The insights come in a fixed order and are cut after four, so an
 * early one can push out a later one. The tables compare title and message of the whole list, and
 * thus also show which insights must be absent.
 */
#include "features/groups/domain/groups_insights.h"

#include <gtest/gtest.h>

#include "features/groups/domain/groups_summary.h"
#include "support/qt_printers.h"

namespace {

// A loaded group: `current` of `capacity` students; the status, grade and teacher as given.
Group insightGroup(const QString &name, qint64 current, qint64 capacity,
    GroupStatus status = GroupStatus::active, std::optional<QString> grade = std::nullopt,
    std::optional<QString> teacher = std::nullopt)
{
    Group group;
    // The id repeats the name, so a test can tell by id which group an insight holds.
    group.id = name;
    group.groupName = name;
    group.currentStudents = current;
    group.maxStudents = capacity;
    group.status = status;
    group.gradeLevel = std::move(grade);
    group.teacherName = std::move(teacher);
    return group;
}

// "title | message" per insight, in order.
QStringList insightLines(const QList<Group> &groups)
{
    // Joining both texts lets one comparison cover wording, order and number of the insights.
    QStringList lines;
    for (const GroupInsight &insight : GroupsInsights::analyze(groups))
        lines.append(insight.title + QStringLiteral(" | ") + insight.message);
    return lines;
}

const QString first = QStringLiteral("الصف الأول الثانوي");
const QString second = QStringLiteral("الصف الثاني الثانوي");

} // namespace

TEST(GroupsInsights, FollowTheSixRulesInOrderAndKeepTheFirstFour)
{
    const GroupStatus suspended = GroupStatus::suspended;
    // The mean covers all groups, even suspended ones and those without capacity, which count as 0
    // %. Occupancies of 80, 80, 20 and 0 give 180 / 4 = 45 %. For 0, 74.9 and 75 the mean is 149.9
    // / 3, just under 50, so the tip appears and shows 49, cut and not rounded.
    const struct
    {
        const char *name;
        // Status matters differently per rule. A suspended group at 95 % counts as full, but the
        // suspended one at 0 % is not among those needing students, which is why that case reports
        // one group and not two.
        QList<Group> groups;
        // A tie is settled by first appearance, not by the last. With the teachers Ahmed, Mona,
        // Mona, Ahmed both have two groups; Mona is named because she first appears after Ahmed,
        // although he ends the list. In the last case Mona's two groups and a mean of 190 / 4 =
        // 47.5 % would bring two more insights, but four are already there.
        QStringList lines;
    } cases[] = {
        { "no groups", {}, {} },
        { "one active group at 80 %: best, and no average insight over fewer than three groups",
            { insightGroup("A", 8, 10) }, { "أفضل مجموعة: A | نسبة إشغال 80% - أداء ممتاز!" } },
        { "groups without grade or teacher at 40, 45 and 50 %: only the tip",
            { insightGroup("A", 4, 10), insightGroup("B", 9, 20), insightGroup("C", 5, 10) },
            { "نصيحة ذكية | متوسط الإشغال 45% - فكر في دمج بعض المجموعات لتحسين الكفاءة" } },
        { "a suspended group at 95 % counts as full", { insightGroup("S", 19, 20, suspended) },
            { "1 مجموعة ممتلئة | قد تحتاج لإنشاء مجموعات جديدة لاستيعاب المزيد من الطلاب",
                "أداء رائع! 🎉 | متوسط إشغال 95% - مجموعاتك تعمل بكفاءة عالية" } },
        { "exactly 90 % is full and never best; the status full counts at any occupancy",
            { insightGroup("N", 9, 10), insightGroup("F", 1, 10, GroupStatus::full) },
            { "2 مجموعة ممتلئة | قد تحتاج لإنشاء مجموعات جديدة لاستيعاب المزيد من الطلاب" } },
        { "exactly 70 % can be best; exactly 30 % needs no students",
            { insightGroup("Seventy", 7, 10), insightGroup("Thirty", 3, 10) },
            { "أفضل مجموعة: Seventy | نسبة إشغال 70% - أداء ممتاز!" } },
        { "among equal best occupancies the later group is named; below 30 % needs students",
            { insightGroup("First", 8, 10), insightGroup("Second", 16, 20), insightGroup("Low", 2, 10),
                insightGroup("Idle", 0, 10, suspended) },
            { "أفضل مجموعة: Second | نسبة إشغال 80% - أداء ممتاز!",
                "1 مجموعة تحتاج طلاب | يمكنك تسجيل طلاب جدد في هذه المجموعات",
                "نصيحة ذكية | متوسط الإشغال 45% - فكر في دمج بعض المجموعات لتحسين الكفاءة" } },
        { "a group without capacity is neither best nor needing students but lowers the mean; 49.9 shows 49",
            { insightGroup("Open", 12, 0), insightGroup("P", 749, 1000), insightGroup("Q", 75, 100) },
            { "أفضل مجموعة: Q | نسبة إشغال 75% - أداء ممتاز!",
                "نصيحة ذكية | متوسط الإشغال 49% - فكر في دمج بعض المجموعات لتحسين الكفاءة" } },
        { "grades and teachers: ties go to the one that first occurs later; one teacher alone gives nothing",
            { insightGroup("A", 5, 10, GroupStatus::active, first, "Ahmed"),
                insightGroup("B", 5, 10, GroupStatus::active, second, "Ahmed"),
                insightGroup("C", 5, 0, GroupStatus::active, std::nullopt, "") },
            { "أكثر المراحل: 2ث | 1 مجموعة من إجمالي 3",
                "نصيحة ذكية | متوسط الإشغال 33% - فكر في دمج بعض المجموعات لتحسين الكفاءة" } },
        { "the busiest of two teachers, ties to the later one",
            { insightGroup("A", 5, 10, GroupStatus::active, first, "Ahmed"),
                insightGroup("B", 5, 10, GroupStatus::active, first, "Mona"),
                insightGroup("C", 5, 10, GroupStatus::active, second, "Mona"),
                insightGroup("D", 5, 10, GroupStatus::active, second, "Ahmed") },
            { "أكثر المراحل: 2ث | 2 مجموعة من إجمالي 4", "أكثر المعلمين نشاطاً | Mona - 2 مجموعة" } },
        { "all six rules fire: the teacher and average insights are dropped",
            { insightGroup("Full", 10, 10, GroupStatus::active, first, "Ahmed"),
                insightGroup("Best", 8, 10, GroupStatus::active, first, "Mona"),
                insightGroup("Low", 1, 10, GroupStatus::active, first, "Mona"), insightGroup("Open", 0, 0) },
            { "1 مجموعة ممتلئة | قد تحتاج لإنشاء مجموعات جديدة لاستيعاب المزيد من الطلاب",
                "أفضل مجموعة: Best | نسبة إشغال 80% - أداء ممتاز!",
                "1 مجموعة تحتاج طلاب | يمكنك تسجيل طلاب جدد في هذه المجموعات",
                "أكثر المراحل: 1ث | 3 مجموعة من إجمالي 4" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(insightLines(c.groups), c.lines);
    }
}

TEST(GroupsInsights, OnlyTheActionableInsightsCarryAButtonAndTheBestNamesItsGroup)
{
    // Occupancies of 100, 80 and 10 % fire the first three rules and the single grade the fourth,
    // so the indexes below follow the order of the rules. No group has a teacher, and the mean of
    // about 63 % adds nothing.
    const QList<GroupInsight> insights = GroupsInsights::analyze({ insightGroup("Full", 10, 10),
        insightGroup("Best", 8, 10), insightGroup("Low", 1, 10, GroupStatus::active, first) });
    ASSERT_EQ(insights.size(), 4);
    EXPECT_EQ(insights[0].action, QStringLiteral("إضافة مجموعة"));
    EXPECT_EQ(insights[1].action, QStringLiteral("عرض التفاصيل"));
    // Checked first because the next line dereferences it.
    ASSERT_TRUE(insights[1].group);
    EXPECT_EQ(insights[1].group->id, "Best");
    EXPECT_EQ(insights[2].action, QStringLiteral("عرض المجموعات"));
    EXPECT_EQ(insights[3].kind, GroupInsightKind::commonGrade);
    EXPECT_EQ(insights[3].action, std::nullopt);
}

TEST(GroupsFigures, CountTheStatusAloneAndSumTheStudents)
{
    const GroupsFigures figures
        = GroupsFigures::of({ insightGroup("A", 8, 10), insightGroup("S", 19, 20, GroupStatus::suspended),
            insightGroup("F", 3, 10, GroupStatus::full), insightGroup("X", 0, 0, GroupStatus::archived) });
    // Four groups with 8 + 19 + 3 + 0 = 30 students. Each has a status of its own, so counting one
    // status gives 1; S at 95 % does not count as full here, unlike in the insights.
    EXPECT_EQ(figures, (GroupsFigures { 4, 1, 1, 30 }));
    // Without capacity the result is 0, which avoids a division by zero. The next check shows that
    // overfilled groups are not capped at 100.
    EXPECT_EQ(occupancyOf(insightGroup("Open", 12, 0)), 0);
    EXPECT_EQ(occupancyOf(insightGroup("Over", 12, 10)), 120);
}
