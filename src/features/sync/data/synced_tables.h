#pragma once

class SyncTableRegistry;

// The areas whose tables the synchronisation engine keeps in step, each registering its own. The
// start-up registers them once; tests that build an engine register the same through here.
namespace SyncedTables {

// In the order a run pushes and pulls them: students, subjects, timetable slots, groups (with
// their memberships), payments (with the expenses), attendance; then the rooms and teachers,
// which only the queue sends; last the price list, which is only read.
void registerAll(SyncTableRegistry &tables);

} // namespace SyncedTables
