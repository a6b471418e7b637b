/*
 * Keeps lists of JSON objects as compact text and reads them back in two ways. The strict path,
 * read() into parse(), throws on the first bad element and remembers a successful result in a
 * process-wide memo guarded by a mutex. The lenient path, readEach() into parseEach(), skips bad
 * elements, gathers error lines and does not use the memo. Writing leaves the memo alone: a hit
 * needs the identical text, so changed text misses and is parsed anew.
 */
#include "core/offline/cached_json_list.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>

#include "core/error/app_exceptions.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

// The last text parsed under each key with its entries: a list read again while its text is the
// same (a page turned, a search typed) is not parsed again.
class ParsedLists
{
public:
    std::optional<QList<QJsonObject>> find(const QString &key, const QString &text) const
    {
        // The lock covers the lookup and the copy of the entries, so the caller's list stays valid
        // when another thread replaces the stored one.
        const QMutexLocker lock(&m_mutex);
        const auto found = m_lists.constFind(key);
        if (found == m_lists.cend() || found->text != text)
            return std::nullopt;
        return found->entries;
    }

    void keep(const QString &key, const QString &text, const QList<QJsonObject> &entries)
    {
        const QMutexLocker lock(&m_mutex);
        // Replaces the key's earlier text, so the memo holds one list per key. Reading text A,
        // then B, then A again parses three times.
        m_lists.insert(key, Parsed { text, entries });
    }

private:
    struct Parsed
    {
        QString text;
        QList<QJsonObject> entries;
    };
    mutable QMutex m_mutex;
    QHash<QString, Parsed> m_lists;
};

ParsedLists &parsedLists()
{
    static ParsedLists lists;
    return lists;
}

QString timestampKey(const QString &key, const QString &stampKey)
{
    // Without a stamp key, "orders" is stamped under "orders_timestamp".
    return stampKey.isEmpty() ? key + QStringLiteral("_timestamp") : stampKey;
}

} // namespace

QList<QJsonObject> CachedJsonList::read(const QString &key)
{
    const std::optional<QString> text = KeyValueStore::instance().getString(key);
    if (!text || text->isEmpty())
        return {};
    return parse(key, *text);
}

std::optional<QList<QJsonObject>> CachedJsonList::parsedBefore(const QString &key, const QString &text)
{
    return parsedLists().find(key, text);
}

QList<QJsonObject> CachedJsonList::parse(const QString &key, const QString &text)
{
    // Lookup and keep() lock separately, so two threads may both parse the same new text; the
    // later one then stores equal entries.
    if (std::optional<QList<QJsonObject>> parsed = parsedBefore(key, text))
        return *std::move(parsed);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Tested before isArray(), because a failed parse leaves a null document and the real reason
    // would be lost.
    if (parseError.error != QJsonParseError::NoError)
        throw FormatException(parseError.errorString());
    if (!document.isArray())
        throw FormatException(QStringLiteral("the cached entry is not a list"));
    const QJsonArray array = document.array();
    QList<QJsonObject> entries;
    entries.reserve(array.size());
    for (const QJsonValue &element : array) {
        // Throws before keep() is reached, so a partly read list is not remembered.
        if (!element.isObject())
            throw FormatException(QStringLiteral("a cached record is not an object"));
        entries.append(element.toObject());
    }
    parsedLists().keep(key, text, entries);
    return entries;
}

bool CachedJsonList::stillHolds(const QString &key, const std::optional<QString> &text)
{
    // Compares optionals: a key that was missing and still is counts as unchanged, while a missing
    // key and a stored empty text differ.
    return KeyValueStore::instance().getString(key) == text;
}

void CachedJsonList::replace(const QString &key, const QJsonArray &entries)
{
    KeyValueStore::instance().setString(
        key, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

void CachedJsonList::write(const QString &key, const QJsonArray &entries, const QString &stampKey)
{
    // The list and its stamp in one rewrite of the preferences file, not one each.
    const KeyValueStore::Batch oneWrite;
    // Both writes happen while the batch object is alive; it must stay a named local to span them.
    replace(key, entries);
    KeyValueStore::instance().setString(
        timestampKey(key, stampKey), WireFormats::isoDateTime(Clock::instance().now().toLocalTime()));
}

std::optional<QDateTime> CachedJsonList::writtenAt(const QString &key, const QString &stampKey)
{
    const std::optional<QString> text = KeyValueStore::instance().getString(timestampKey(key, stampKey));
    if (!text)
        return std::nullopt;
    // A missing stamp and an unreadable one look the same to the caller.
    return WireFormats::parseIsoDateTime(*text);
}

void CachedJsonList::forgetWrittenAt(const QString &key)
{
    // The empty stamp key selects the default name, so a stamp kept under a caller's own key
    // stays.
    KeyValueStore::instance().remove(timestampKey(key, {}));
}

void CachedJsonList::readEach(
    const QString &key, const QString &tag, const std::function<void(const QJsonObject &)> &take)
{
    const std::optional<QString> text = KeyValueStore::instance().getString(key);
    if (!text || text->isEmpty())
        return;
    // The lines are printed once the whole text has been processed, after anything `take` itself
    // prints.
    for (const QString &line : parseEach(*text, tag, take))
        Console::print(line);
}

QStringList CachedJsonList::parseEach(
    const QString &text, const QString &tag, const std::function<void(const QJsonObject &)> &take)
{
    QStringList lines;
    const auto report = [&](const QString &error) {
        lines.append(QStringLiteral("❌ [") + tag + QStringLiteral("] Parse Error: ") + error);
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Valid JSON with another root, such as {}, ends here too; `take` is then not called at all.
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        report(parseError.error != QJsonParseError::NoError
                ? parseError.errorString()
                : QStringLiteral("the cached entry is not a list"));
        return lines;
    }
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject()) {
            report(QStringLiteral("a cached record is not an object"));
            continue;
        }
        try {
            take(element.toObject());
        } catch (...) {
            // current_exception() has the error only while it is being handled, so the text is
            // made here. The loop goes on, and whatever `take` did before throwing stays done.
            report(errorText(std::current_exception()));
        }
    }
    return lines;
}
