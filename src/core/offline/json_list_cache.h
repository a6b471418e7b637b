#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A list of records kept as one JSON text in the preferences store under a key, with the time of
// its last write under the key followed by "_timestamp": the offline copy behind the data areas'
// local sources. Calls are synchronous, so a caller reads, changes and writes with nothing between.
class JsonListCache final
{
public:
    explicit JsonListCache(QString key);

    // The stored objects; none when nothing (or an empty text) is stored. Throws FormatException
    // when the text is not a JSON list of objects.
    std::optional<QList<QJsonObject>> read() const;
    // Replaces the list and stamps the time; a failing store throws.
    void write(const QJsonArray &items) const;
    // The time of the last write; none when absent or unreadable.
    std::optional<QDateTime> writtenAt() const;
    // Forgets the time of the last write, so that the list no longer counts as fresh.
    void clearWrittenAt() const;

private:
    QString timestampKey() const;

    QString m_key;
};
