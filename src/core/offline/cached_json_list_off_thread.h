#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/offline/cached_json_list.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/worker_thread.h"

namespace CachedJsonList {

// read() of a text taken from the store under `key` (with KeyValueStore::getString, kept to ask
// stillHolds() later) with the parsing on a worker thread, for lists long enough to hold the UI
// thread: the answer is the list of that text, whatever was written since. A text parsed before
// under the key is not parsed again, and its answer comes without waiting; none or the empty text
// gives []. A text that does not parse throws FormatException here, as read() does.
QCoro::Task<QList<QJsonObject>> parseOffThread(QString key, std::optional<QString> text);

// The same read with the parsing and `map` on a worker thread, for lists long enough to hold the UI
// thread: the text is taken here, so the answer is the list as it was when asked; the lines are
// printed here when the worker is done. `map` must touch nothing but its entry.
template<typename T>
QCoro::Task<QList<T>> readEachOffThread(QString key, QString tag, std::function<T(const QJsonObject &)> map)
{
    const std::optional<QString> text = KeyValueStore::instance().getString(key);
    if (!text || text->isEmpty())
        co_return QList<T>();
    struct Parsed
    {
        QList<T> items;
        QStringList lines;
    };
    QCoro::Task<Parsed> parsing = WorkerThread::run([text = *text, tag, map = std::move(map)] {
        Parsed out;
        out.lines = parseEach(text, tag, [&](const QJsonObject &entry) { out.items.append(map(entry)); });
        return out;
    });
    Parsed parsed = co_await parsing;
    for (const QString &line : std::as_const(parsed.lines))
        Console::print(line);
    co_return std::move(parsed.items);
}

} // namespace CachedJsonList
