#include "core/offline/cached_json_list_off_thread.h"

#include <exception>

QCoro::Task<QList<QJsonObject>> CachedJsonList::readOffThread(QString key)
{
    std::optional<QString> text = KeyValueStore::instance().getString(key);
    QCoro::Task<QList<QJsonObject>> parsing = parseOffThread(std::move(key), std::move(text));
    co_return co_await parsing;
}

QCoro::Task<QList<QJsonObject>> CachedJsonList::parseOffThread(QString key, std::optional<QString> text)
{
    if (!text || text->isEmpty())
        co_return QList<QJsonObject>();
    if (std::optional<QList<QJsonObject>> parsed = parsedBefore(key, *text))
        co_return *std::move(parsed);
    struct Parsed
    {
        QList<QJsonObject> entries;
        // Thrown on the caller's thread, as read() would have thrown it there.
        std::exception_ptr failure;
    };
    // A named future: GCC destroys a temporary one's task twice when it is awaited in place. The
    // text goes with the worker, which may hold its last reference.
    QFuture<Parsed> parsing = QtConcurrent::run([key = std::move(key), text = *std::move(text)] {
        Parsed out;
        try {
            out.entries = parse(key, text);
        } catch (...) {
            out.failure = std::current_exception();
        }
        return out;
    });
    Parsed parsed = co_await parsing;
    if (parsed.failure)
        std::rethrow_exception(parsed.failure);
    co_return std::move(parsed.entries);
}
