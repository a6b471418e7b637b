#pragma once

class FakeBackend;

// The backend's attendance marks as the program meets them.
namespace FakeAttendance {

// Whether the backend copies the slot a client writes as "session_id" into "schedule_id" (as a
// trigger would), or keeps "schedule_id" as written.
enum class SlotColumn {
    filledFromSession,
    asWritten,
};

// Declares "attendance" on `fake`: "date" kept as a calendar day, as its SQL column does; the slot
// in "schedule_id" as `slot` says; one mark per student, slot and day, the key an upsert names as
// its conflict target; and the student, lesson (with its subject) and group a read embeds.
void declareTable(FakeBackend &fake, SlotColumn slot = SlotColumn::filledFromSession);

} // namespace FakeAttendance
