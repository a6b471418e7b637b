#pragma once

class SyncTableRegistry;

// How the synchronisation engine sends the rooms' queued operations (also queued as "classrooms").
// Rooms are only replayed from the queue, from their row, which holds every field of a room: a
// creation inserts (an existing room is updated instead), an update writes, a delete deletes.
namespace RoomsSync {

void registerWith(SyncTableRegistry &tables);

} // namespace RoomsSync
