#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json_write.h"
#include "features/students/data/students_roster_filter.h"
#include "shared/models/models.h"

// The current centre's roster as one JSON text in the preferences store, with the time of its
// last write beside it: the students repository's fast path and offline source. Calls are
// synchronous, so a caller reads, changes and writes the list with nothing in between.
class StudentsLocalSource final
{
public:
    // The cached roster; [] when nothing usable is cached (a corrupt text is logged).
    QList<Student> getStudents() const;
    // The cached roster's entries as stored, none converted: a list that shows a page converts
    // only the page (toStudents). [] when nothing usable is cached (a corrupt text is logged).
    QList<QJsonObject> getEntries() const;
    // The same with the parsing on a worker thread: the roster text is taken when asked (a text
    // read before is not parsed again), and the line of a corrupt text is printed here.
    QCoro::Task<QList<QJsonObject>> getEntriesOffThread() const;
    // getEntriesOffThread() of a text taken earlier with getText().
    QCoro::Task<QList<QJsonObject>> getEntriesOffThread(std::optional<QString> text) const;
    // The roster's stored text, none when nothing is stored: what tells whether the roster was
    // written since (CachedJsonList::stillHolds).
    std::optional<QString> getText() const;
    // Whether the roster is still stored as `text` (taken with getText()): nothing wrote it since.
    bool stillHolds(const std::optional<QString> &text) const;
    // The entries as students; [] when one of them does not read (logged as a corrupt cache).
    QList<Student> toStudents(const QList<QJsonObject> &entries) const;
    // The same on a worker thread, for a whole roster; its line is printed here once it is done.
    QCoro::Task<QList<Student>> toStudentsOffThread(QList<QJsonObject> entries) const;
    // Replaces the cached roster and stamps the time; a failing store throws.
    void saveStudents(const QList<Student> &students) const;
    void saveEntries(const QList<QJsonObject> &entries) const;
    std::optional<QDateTime> getLastCacheTime() const;

    // "cache_students", then "_" and the centre (CenterScope) when there is one.
    static QString _composeKey();
    // Every field of the student; the keys of the original thirteen first.
    static JsonFields _studentToMap(const Student &student);
    // Throws JsonReadError for a value of the wrong kind.
    static Student _mapToStudent(const QJsonObject &map);
    // What the roster's search and filters look at in an entry, read without converting it.
    static StudentsRosterFilter::Searched _searchedOf(const QJsonObject &entry);
    static QString _idOf(const QJsonObject &entry);
};
