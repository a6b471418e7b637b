#pragma once

#include <QCoroTask>
#include <QString>

class SyncService;
class SyncTableRegistry;

// Keeps a copy of the centre's price list on this machine: every synchronisation reads it into the
// settings cache, so a desk that has only synchronised can take a fee offline. The price list is
// the backend's alone and is never sent back.
namespace CoursePricesSync {

void registerWith(SyncTableRegistry &tables);

// Reads the centre's prices and keeps them. A list that cannot be read leaves the last copy in
// place; it is written as a warning and does not fail the run, which is about the tables this
// machine changes.
QCoro::Task<bool> pull(SyncService &engine, QString centerId);

} // namespace CoursePricesSync
