/*
 * Stores a list of JSON objects as compact text under one key and the time of saving under
 * another, both in the shared key-value store. Each read parses the text anew and passes over
 * damaged parts with a console line instead of throwing. Since the time is kept apart from the
 * list, a list can count as stale and still be readable.
 */
#include "features/payments/data/cached_json_list.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/error/app_exceptions.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

CachedJsonList::CachedJsonList(QString key, QString timeKey, QString tag)
    : m_key(std::move(key))
    , m_timeKey(std::move(timeKey))
    , m_tag(std::move(tag))
{
}

QList<QJsonObject> CachedJsonList::elements() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(m_key);
    if (!text || text->isEmpty())
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    // Text such as {"a":1} parses without an error yet is no list, so both conditions are tested
    // and the reported reason follows the one that failed.
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        const QString reason = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                             : QStringLiteral("the cached text is not a list");
        reportUnreadable(std::make_exception_ptr(FormatException(reason)));
        return {};
    }
    QList<QJsonObject> objects;
    for (const QJsonValue &element : document.array()) {
        // The stored text [{"id":"1"}, 5] gives one object and one console line.
        if (element.isObject())
            objects.append(element.toObject());
        else
            reportUnreadable(std::make_exception_ptr(FormatException(QStringLiteral("a cached element is not an object"))));
    }
    return objects;
}

void CachedJsonList::reportUnreadable(std::exception_ptr error) const
{
    Console::print(QStringLiteral("❌ [") + m_tag + QStringLiteral("] Parse Error: ") + errorText(error));
}

void CachedJsonList::save(const QList<QJsonObject> &elements, bool renewTime) const
{
    QJsonArray array;
    for (const QJsonObject &element : elements)
        array.append(element);
    KeyValueStore &store = KeyValueStore::instance();
    // The list goes first: if this write throws, the time is not renewed for a list that was never
    // stored.
    store.setString(m_key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    // Without renewal an edited list keeps its earlier age, so a local edit does not make it look
    // newly saved.
    if (renewTime)
        store.setString(m_timeKey, WireFormats::isoDateTime(Clock::instance().now().toLocalTime()));
}

std::optional<QDateTime> CachedJsonList::savedAt() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(m_timeKey);
    if (!text)
        return std::nullopt;
    return WireFormats::parseIsoDateTime(*text);
}

// Removes the time alone; the list stays for read().
void CachedJsonList::markStale() const
{
    KeyValueStore::instance().remove(m_timeKey);
}
