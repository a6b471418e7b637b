#include "features/subjects/data/subjects_local_source.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

QString timestampKey(const QString &key)
{
    return key + QStringLiteral("_timestamp");
}

} // namespace

QString SubjectsLocalSource::_composeKey()
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? QStringLiteral("cache_subjects_") + *centerId : QStringLiteral("cache_subjects");
}

JsonFields SubjectsLocalSource::_subjectToMap(const Subject &subject)
{
    using JsonWrite::orNull;
    return JsonFields{
        {"id", subject.id},
        {"name", subject.name},
        {"description", orNull(subject.description)},
        {"monthlyFee", subject.fee},
        {"isActive", subject.isActive},
        {"studentCount", subject.studentCount},
        {"gradeLevel", orNull(subject.gradeLevel)},
    };
}

Subject SubjectsLocalSource::_mapToSubject(const QJsonObject &map)
{
    using namespace JsonRead;
    Subject s;
    s.id = strictText(field(map, QStringLiteral("id"))).value_or(QString());
    s.name = strictText(field(map, QStringLiteral("name"))).value_or(QString());
    s.description = strictText(field(map, QStringLiteral("description")));
    s.fee = strictReal(field(map, QStringLiteral("monthlyFee"))).value_or(0);
    s.isActive = strictBool(field(map, QStringLiteral("isActive"))).value_or(true);
    s.studentCount = strictWhole(field(map, QStringLiteral("studentCount"))).value_or(0);
    s.gradeLevel = strictText(field(map, QStringLiteral("gradeLevel")));
    return s;
}

void SubjectsLocalSource::saveSubjects(const QList<Subject> &subjects) const
{
    QJsonArray array;
    for (const Subject &subject : subjects)
        array.append(_subjectToMap(subject).toObject());
    const QString key = _composeKey();
    KeyValueStore &store = KeyValueStore::instance();
    store.setString(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    store.setString(timestampKey(key), WireFormats::isoDateTime(Clock::instance().now().toLocalTime()));
    Console::print(QStringLiteral("💾 [SubjectsLocal] Saved %1 subjects").arg(subjects.size()));
}

QList<Subject> SubjectsLocalSource::getSubjects() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(_composeKey());
    if (!text || text->isEmpty())
        return {};
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw FormatException(parseError.errorString());
        if (!document.isArray())
            throw FormatException(QStringLiteral("the cached subjects are not a list"));
        const QJsonArray array = document.array();
        QList<Subject> subjects;
        subjects.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                throw FormatException(QStringLiteral("a cached subject is not an object"));
            subjects.append(_mapToSubject(element.toObject()));
        }
        Console::print(QStringLiteral("💾 [SubjectsLocal] Loaded %1 subjects").arg(subjects.size()));
        return subjects;
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("⚠️ [SubjectsLocal] Error loading subjects: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

std::optional<QDateTime> SubjectsLocalSource::getLastCacheTime() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(timestampKey(_composeKey()));
    if (!text)
        return std::nullopt;
    return WireFormats::parseIsoDateTime(*text);
}
