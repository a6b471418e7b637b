#pragma once

class FakeBackend;

// The backend's attendance marks as the program meets them.
namespace FakeAttendance {

// Declares "attendance" on `fake`: "date" kept as a calendar day, as its SQL column does; the slot
// a client writes as "session_id" kept in "schedule_id" too; one mark per student, slot and day,
// the key an upsert names as its conflict target; and the student, lesson (with its subject) and
// group a read embeds.
void declareTable(FakeBackend &fake);

} // namespace FakeAttendance
