#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json_write.h"
#include "shared/models/models.h"

// The current centre's subjects as one JSON text in the preferences store, with the time of its
// last write beside it: the subjects repository's fast path and offline source. Calls are
// synchronous, so a caller reads, changes and writes the list with nothing in between.
class SubjectsLocalSource final
{
public:
    // Replaces the cached list and stamps the time; a failing store throws.
    void saveSubjects(const QList<Subject> &subjects) const;
    // The cached list; [] when nothing usable is cached (a corrupt text is logged).
    QList<Subject> getSubjects() const;
    std::optional<QDateTime> getLastCacheTime() const;

    // "cache_subjects", then "_" and the centre (CenterScope) when there is one.
    static QString _composeKey();
    // The seven keys of a cached subject.
    static JsonFields _subjectToMap(const Subject &subject);
    // Throws JsonReadError for a value of the wrong kind.
    static Subject _mapToSubject(const QJsonObject &map);
};
