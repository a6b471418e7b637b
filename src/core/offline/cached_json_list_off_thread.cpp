#include "core/offline/cached_json_list_off_thread.h"

QCoro::Task<QList<QJsonObject>> CachedJsonList::parseOffThread(QString key, std::optional<QString> text)
{
    if (!text || text->isEmpty())
        co_return QList<QJsonObject>();
    if (std::optional<QList<QJsonObject>> parsed = parsedBefore(key, *text))
        co_return *std::move(parsed);
    // The text goes with the worker, which may hold its last reference.
    QCoro::Task<QList<QJsonObject>> parsing
        = WorkerThread::run([key = std::move(key), text = *std::move(text)] { return parse(key, text); });
    co_return co_await parsing;
}
