#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "features/students/data/roster_counts.h"

// The figures of each centre's kept roster beside the text the roster is stored as: counted once
// per change of the roster, and found again while its text stays the same (a page read, a search
// typed, the screen opened again). Used on the UI thread.
namespace KeptRosterCounts {

// The figures counted for the roster stored under `key` as `text`; none when that text was not
// counted.
std::optional<RosterCounts> find(const QString &key, const QString &text);
// Keeps `counts` as the figures of `text` under `key`, in place of those of an earlier text.
void keep(const QString &key, const QString &text, RosterCounts counts);
// The figures of the roster's entries; an entry without a known status counts as active, as the
// roster shows it.
RosterCounts count(const QList<QJsonObject> &entries);

} // namespace KeptRosterCounts
