#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "core/supabase/backend_requests.h"
#include "platform/console.h"

// A read the way the short-lived caches of the preferences serve it: offline, the cache or
// nothing; online, a fresh cache as it is, else the backend's answer (which then replaces the
// cache), and when the backend fails the stale cache or nothing. Every step prints its console line
// as "[<tag>] ... <noun>". None means nothing to serve; the caller shows an empty list.
template<typename Rows> struct CacheFirstRead
{
    // Lines that replace the standard ones after their "<sign> [<tag>] " start; unset, the
    // standard line with the noun (and the count where it has one).
    struct Lines
    {
        std::optional<QString> offlineEmpty;
        std::optional<QString> offlineServed;
        std::optional<QString> freshServed;
        std::optional<QString> remoteLoaded;
    };

    QString tag;
    QString noun;
    std::function<std::optional<Rows>()> loadCache;
    std::function<bool()> isCacheFresh;
    std::function<QCoro::Task<Rows>()> fetch;
    std::function<void(const Rows &)> saveCache;
    Lines lines = {};
    // When the backend fails, the fallback is the cache read afresh (with whatever lines the read
    // prints) rather than the copy read before asking.
    bool rereadForFallback = false;

    // `refresh` skips the fresh cache online: the cache is then read only as the fallback.
    QCoro::Task<std::optional<Rows>> read(bool online, bool refresh = false) const
    {
        const QString prefix = QStringLiteral(" [%1] ").arg(tag);
        if (!online) {
            Console::print(QStringLiteral("📴") + prefix + QStringLiteral("Offline: trying local cache…"));
            const std::optional<Rows> cached = loadCache();
            if (!cached) {
                Console::print(QStringLiteral("⚠️ ") + prefix
                    + lines.offlineEmpty.value_or(QStringLiteral("Offline: no cache available")));
                co_return std::nullopt;
            }
            Console::print(QStringLiteral("✅") + prefix
                + lines.offlineServed.value_or(
                    QStringLiteral("Offline: serving %1 cached %2").arg(cached->size()).arg(noun)));
            co_return cached;
        }

        std::optional<Rows> cached;
        if (!refresh) {
            cached = loadCache();
            if (cached && isCacheFresh()) {
                Console::print(QStringLiteral("⚡") + prefix
                    + lines.freshServed.value_or(QStringLiteral("Serving fresh cached ") + noun));
                co_return cached;
            }
        }

        std::optional<Rows> answer;
        try {
            QCoro::Task<Rows> request = fetch();
            answer = co_await std::move(request);
        } catch (...) {
            Console::print(QStringLiteral("❌") + prefix + QStringLiteral("Remote fetch failed: ")
                + BackendRequests::currentError());
        }
        if (answer) {
            saveCache(*answer);
            Console::print(QStringLiteral("✅") + prefix
                + lines.remoteLoaded.value_or(
                    QStringLiteral("Remote %1 loaded & cached (%2)").arg(noun).arg(answer->size())));
            co_return answer;
        }
        if (refresh || rereadForFallback)
            cached = loadCache();
        if (cached)
            Console::print(
                QStringLiteral("♻️ ") + prefix + QStringLiteral("Serving stale cache as fallback"));
        co_return cached;
    }
};
