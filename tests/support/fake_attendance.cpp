/*
 * Gives the fake backend's attendance table its date column, unique key and foreign keys, so that
 * tests read and upsert marks against declared rules.
 */
#include "support/fake_attendance.h"

#include "support/fake_backend.h"

void FakeAttendance::declareTable(FakeBackend &fake, SlotColumn slot)
{
    FakeTable &marks = fake.table(QStringLiteral("attendance"));
    marks.setDateColumns({ QStringLiteral("date") });
    // With asWritten no fill is declared, so a client's "session_id" is not carried over to the
    // key's "schedule_id".
    if (slot == SlotColumn::filledFromSession)
        marks.fillFrom(QStringLiteral("schedule_id"), QStringLiteral("session_id"));
    marks.addUniqueKey(
        { QStringLiteral("student_id"), QStringLiteral("schedule_id"), QStringLiteral("date") });
    fake.addForeignKey(
        QStringLiteral("attendance"), QStringLiteral("student_id"), QStringLiteral("students"));
    fake.addForeignKey(QStringLiteral("attendance"), QStringLiteral("lesson_id"), QStringLiteral("lessons"));
    fake.addForeignKey(QStringLiteral("attendance"), QStringLiteral("group_id"), QStringLiteral("groups"));
    // This second hop lets a mark's embedded lesson embed its subject in turn.
    fake.addForeignKey(QStringLiteral("lessons"), QStringLiteral("subject_id"), QStringLiteral("subjects"));
}
