#pragma once

class SyncTableRegistry;

// Teachers are kept by the backend alone: an operation queued under "teachers" is taken from the
// queue and sends nothing.
namespace TeachersSync {

void registerWith(SyncTableRegistry &tables);

} // namespace TeachersSync
