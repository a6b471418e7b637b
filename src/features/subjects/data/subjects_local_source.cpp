/*
 * Converts subjects to and from JSON and keeps them as one list per centre through CachedJsonList.
 * Saving, loading and the time query each compose the key anew, so all three follow the current
 * centre. The two map functions are a pair that the repository's queued operations and the sync
 * push use as well, so a key changed in one must be changed in the other.
 */
#include "features/subjects/data/subjects_local_source.h"

#include <QJsonArray>

#include <exception>

#include "core/offline/cached_json_list.h"
#include "core/providers/center_scope.h"
#include "core/utils/json_read.h"
#include "platform/console.h"

QString SubjectsLocalSource::_composeKey()
{
    // With centre "c1" the key is "cache_subjects_c1"; without one it is "cache_subjects". A
    // change of centre therefore switches to another list and another time stamp without clearing
    // the first.
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? QStringLiteral("cache_subjects_") + *centerId : QStringLiteral("cache_subjects");
}

JsonFields SubjectsLocalSource::_subjectToMap(const Subject &subject)
{
    using JsonWrite::orNull;
    return JsonFields {
        { "id", subject.id },
        { "name", subject.name },
        { "description", orNull(subject.description) },
        { "monthlyFee", subject.fee },
        { "isActive", subject.isActive },
        { "studentCount", subject.studentCount },
        { "gradeLevel", orNull(subject.gradeLevel) },
    };
}

Subject SubjectsLocalSource::_mapToSubject(const QJsonObject &map)
{
    using namespace JsonRead;
    Subject s;
    // A missing key is not an error here: the text falls back to empty, and a missing fee or
    // student count becomes 0.
    s.id = strictText(field(map, QStringLiteral("id"))).value_or(QString());
    s.name = strictText(field(map, QStringLiteral("name"))).value_or(QString());
    s.description = strictText(field(map, QStringLiteral("description")));
    s.fee = strictReal(field(map, QStringLiteral("monthlyFee"))).value_or(0);
    // An entry without this key counts as active, so that it does not disappear as inactive merely
    // because the value is absent.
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
    CachedJsonList::write(_composeKey(), array);
    Console::print(QStringLiteral("💾 [SubjectsLocal] Saved %1 subjects").arg(subjects.size()));
}

QList<Subject> SubjectsLocalSource::getSubjects() const
{
    // One unreadable entry gives up the whole list: with ten entries and a wrong kind of value in
    // the fourth, the result is empty, not three or nine subjects.
    try {
        const QList<QJsonObject> entries = CachedJsonList::read(_composeKey());
        if (entries.isEmpty())
            return {};
        QList<Subject> subjects;
        subjects.reserve(entries.size());
        for (const QJsonObject &entry : entries)
            subjects.append(_mapToSubject(entry));
        Console::print(QStringLiteral("💾 [SubjectsLocal] Loaded %1 subjects").arg(subjects.size()));
        return subjects;
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("⚠️ [SubjectsLocal] Error loading subjects: ")
            + QString::fromUtf8(error.what()));
        return {};
    }
}

std::optional<QDateTime> SubjectsLocalSource::getLastCacheTime() const
{
    return CachedJsonList::writtenAt(_composeKey());
}
