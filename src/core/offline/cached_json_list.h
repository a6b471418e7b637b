#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One area's cached records: a JSON list of objects as text in the preferences store under `key`,
// with the local time of its last write under `stampKey` (by default `key` + "_timestamp"). The local sources
// of the data layers keep their lists this way; each maps its own entries and prints its own lines.
namespace CachedJsonList {

// The stored entries; [] when the key is missing or holds the empty text. Throws FormatException
// when the text is not a JSON list of objects. The entries of the last text read under a key are
// remembered: the same text is not parsed twice.
QList<QJsonObject> read(const QString &key);
// The parsing of read() on a text taken from the store under `key`, safe on any thread: the entries
// of the last text parsed under the key are found again without parsing. Throws FormatException as
// read() does.
QList<QJsonObject> parse(const QString &key, const QString &text);
// The entries of `text` when it is the last text parsed under `key`; none when it was not parsed.
std::optional<QList<QJsonObject>> parsedBefore(const QString &key, const QString &text);
// Whether the store holds `text` under `key`: a list taken earlier has not been written since.
bool stillHolds(const QString &key, const std::optional<QString> &text);
// Replaces the list and stamps the time; a failing store throws.
void write(const QString &key, const QJsonArray &entries, const QString &stampKey = {});
// Replaces the list and leaves its time stamp as it is: a local change does not make a list read
// long ago look fresh.
void replace(const QString &key, const QJsonArray &entries);
// When the list was last written; none when never, or when the stamp does not parse.
std::optional<QDateTime> writtenAt(const QString &key, const QString &stampKey = {});
// Forgets when the list was written, so that it no longer counts as fresh; the entries stay.
void forgetWrittenAt(const QString &key);

// For a cache where one bad entry must not cost the others: hands each stored object to `take`. An
// element that is not an object, or that `take` throws for, is left out with the console line
// "❌ [<tag>] Parse Error: " and the error; so is the whole text when it is not a JSON list.
void readEach(const QString &key, const QString &tag, const std::function<void(const QJsonObject &)> &take);

// The parsing of readEach() on a stored text, safe on any thread: hands each object to `take` and
// gives the console lines readEach() prints, for the caller's thread to print.
QStringList parseEach(
    const QString &text, const QString &tag, const std::function<void(const QJsonObject &)> &take);

} // namespace CachedJsonList
