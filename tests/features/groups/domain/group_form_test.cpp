/*
 * Checks how the texts and choices of the group form become a group. The tests start from one
 * filled form, change a few fields and call toGroup with the group being edited (or none), the
 * subject's name and a fixed time. What the form does not show comes from the edited group, or
 * from defaults when there is none.
 */
#include "features/groups/domain/group_form.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/qt_printers.h"

namespace {

ScheduleSession formSlot(qint64 day, const QString &start, const QString &end)
{
    ScheduleSession slot;
    slot.subjectId = "math";
    slot.dayOfWeek = day;
    slot.startTime = start;
    slot.endTime = end;
    return slot;
}

GroupForm typedForm()
{
    // The blanks around and inside the texts are deliberate: the conversion has to remove them.
    return { .subjectId = QString("math"),
        .name = "  المسائية ",
        .gradeLevel = QStringLiteral("الصف الأول الثانوي"),
        .locationText = " قاعة A1 ",
        .capacityText = " 2 5 ",
        .feeText = " 150.5 ",
        .groupType = "group",
        .paymentMethod = "monthly",
        .sessions = { formSlot(2, "18:00", "19:30"), formSlot(5, "10:00", "11:00") } };
}

// A fixed time passed into toGroup lets createdAt and updatedAt be compared exactly.
const QDateTime formNow(QDate(2026, 2, 1), QTime(12, 0));

} // namespace

TEST(GroupForm, ReadsTheTypedTextsTheWayTheFormShowsThem)
{
    // Blanks inside a number are dropped too, so " 2 5 " gives 25. Text that is no number gives
    // the same result as an empty field: a capacity of 0 and no fee.
    const struct
    {
        const char *name;
        QString capacity;
        QString fee;
        QString place;
        qint64 maxStudents;
        std::optional<double> monthlyFee;
        std::optional<QString> locationName;
    } cases[] = {
        { "as typed with blanks", " 2 5 ", " 150.5 ", " قاعة A1 ", 25, 150.5, QString("قاعة A1") },
        { "empty", "", "", "", 0, std::nullopt, std::nullopt },
        { "unreadable", "twenty", "free", "   ", 0, std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GroupForm form = typedForm();
        form.capacityText = c.capacity;
        form.feeText = c.fee;
        form.locationText = c.place;
        const Group group = form.toGroup(std::nullopt, "رياضيات", formNow);
        EXPECT_EQ(group.maxStudents, c.maxStudents);
        EXPECT_EQ(group.monthlyFee, c.monthlyFee);
        EXPECT_EQ(group.locationName, c.locationName);
    }
}

TEST(GroupForm, ANewGroupIsActiveAndMeetsWhenItsFirstSlotDoes)
{
    const Group group = typedForm().toGroup(std::nullopt, "رياضيات", formNow);
    EXPECT_FALSE(group.id.isEmpty());
    EXPECT_EQ(group.groupName, "المسائية");
    EXPECT_EQ(group.courseName, "رياضيات");
    EXPECT_EQ(group.status, GroupStatus::active);
    EXPECT_TRUE(group.isActive);
    EXPECT_EQ(group.createdAt, formNow);
    // Day and times repeat the first slot in the list, 18:00 to 19:30 on day 2; the second slot
    // appears only among the sessions.
    EXPECT_EQ(group.dayOfWeek, 2);
    EXPECT_EQ(group.startTime, "18:00");
    EXPECT_EQ(group.endTime, "19:30");
    EXPECT_EQ(group.sessions.size(), 2);
}

TEST(GroupForm, AnEditKeepsWhatTheFormDoesNotShowAndRenamesTheSubjectOnlyWhenItChanged)
{
    Group original;
    original.id = "g1";
    original.courseId = "math";
    original.courseName = "رياضيات";
    original.teacherId = "t1";
    original.currentStudents = 7;
    original.status = GroupStatus::full;
    original.createdAt = QDateTime(QDate(2025, 9, 1), QTime(9, 0));

    // The subject is unchanged, so the empty subject name passed here must not erase the stored
    // course name.
    const Group kept = typedForm().toGroup(original, "", formNow);
    EXPECT_EQ(kept.id, "g1");
    EXPECT_EQ(kept.courseName, "رياضيات");
    EXPECT_EQ(kept.teacherId, "t1");
    EXPECT_EQ(kept.currentStudents, 7);
    EXPECT_EQ(kept.status, GroupStatus::full);
    EXPECT_EQ(kept.createdAt, original.createdAt);
    EXPECT_EQ(kept.updatedAt, formNow);

    GroupForm physics = typedForm();
    physics.subjectId = QString("physics");
    EXPECT_EQ(physics.toGroup(original, "فيزياء", formNow).courseName, "فيزياء");
    // Once the subject has changed, the old name would be wrong, so an empty name leaves the
    // course without one.
    EXPECT_EQ(physics.toGroup(original, "", formNow).courseName, std::nullopt)
        << "an unknown subject has no name";
}

TEST(GroupForm, NeedsASubjectAndASlot)
{
    GroupForm noSubject = typedForm();
    // A null string stands for no choice made.
    noSubject.subjectId = QString();
    GroupForm noSlot = typedForm();
    noSlot.sessions.clear();
    // Each form lacks just one thing, so each throw has a single cause.
    EXPECT_THROW(noSubject.toGroup(std::nullopt, "", formNow), std::runtime_error);
    EXPECT_THROW(noSlot.toGroup(std::nullopt, "", formNow), std::runtime_error);
}
