#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// A list kept as one JSON text in the preferences store, with the local time of its last save
// under a second key. Reads and writes are synchronous, so a caller reads, changes and writes the
// list with nothing in between. An element that cannot be read is left out with the console line
// "❌ [<tag>] Parse Error: " and the error; the others stay.
class CachedJsonList final
{
public:
    CachedJsonList(QString key, QString timeKey, QString tag);

    // The readable elements, each through `read` (which throws for an element it cannot read); []
    // when nothing is stored or the text is not a JSON list.
    template<typename T>
    QList<T> read(const std::function<T(const QJsonObject &)> &read) const
    {
        QList<T> items;
        for (const QJsonObject &element : elements()) {
            try {
                items.append(read(element));
            } catch (...) {
                reportUnreadable(std::current_exception());
            }
        }
        return items;
    }

    // Replaces the list and, unless told not to, stamps the time; a failing store throws.
    void save(const QList<QJsonObject> &elements, bool renewTime = true) const;
    // The time of the last save; none when absent or unreadable.
    std::optional<QDateTime> savedAt() const;
    // Forgets the time of the last save, so the next read does not take the list as fresh.
    void markStale() const;

private:
    // The stored objects; a non-object element is reported and left out.
    QList<QJsonObject> elements() const;
    void reportUnreadable(std::exception_ptr error) const;

    QString m_key;
    QString m_timeKey;
    QString m_tag;
};
