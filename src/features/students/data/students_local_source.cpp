/*
 * Keeps a centre's student roster as one JSON list in the key-value store and turns its entries
 * into students and back. Reading has two steps, stored text to entries and entries to students,
 * so a caller can run either alone or on a worker thread; saving goes the other way and ends in a
 * single write. The storage key is composed anew for each call from the current centre, so the
 * same object follows a change of centre. Entries that fail to parse or convert are printed and
 * give an empty list, while a failing write goes through to the caller.
 */
#include "features/students/data/students_local_source.h"

#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>

#include "core/offline/cached_json_list.h"
#include "core/offline/cached_json_list_off_thread.h"
#include "core/providers/center_scope.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

// A status text that names no enum value becomes active instead of throwing, so it does not cost
// the roster its other entries. _mapToStudent and _searchedOf both come through here, which keeps
// a filter on the stored entry in agreement with the converted student.
StudentStatus cachedStatus(const QJsonValue &value)
{
    return enumFromName<StudentStatus>(value.toString()).value_or(StudentStatus::active);
}

QString loadErrorLine(const std::exception &error)
{
    return QStringLiteral("⚠️ [StudentsLocal] Error loading students: ")
        + QString::fromUtf8(error.what());
}

// The entries as students with the line that tells it; no students when one entry does not read.
struct Converted
{
    QList<Student> students;
    // Carried back instead of printed in convert(), so that the off-thread path prints from the
    // coroutine and not from the worker.
    QString line;
};

// All or nothing: with three entries of which the second throws, the result is no students and the
// error line, not one student. It works on its argument alone, which lets toStudentsOffThread run
// it on another thread.
Converted convert(const QList<QJsonObject> &entries)
{
    Converted out;
    try {
        out.students.reserve(entries.size());
        for (const QJsonObject &entry : entries)
            out.students.append(StudentsLocalSource::_mapToStudent(entry));
        out.line = QStringLiteral("💾 [StudentsLocal] Loaded %1 students").arg(out.students.size());
    } catch (const std::exception &error) {
        // Without this the entries before the bad one would come back as a shorter roster that
        // looks complete.
        out.students.clear();
        out.line = loadErrorLine(error);
    }
    return out;
}

void printLoadError(const std::exception &error)
{
    Console::print(loadErrorLine(error));
}

} // namespace

QString StudentsLocalSource::_composeKey()
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? QStringLiteral("cache_students_") + *centerId : QStringLiteral("cache_students");
}

// The keys have to match those _mapToStudent reads, and for name, phone, status, stage and id also
// those _searchedOf and _idOf read. The student code is stored under "studentNumber".
JsonFields StudentsLocalSource::_studentToMap(const Student &student)
{
    using JsonWrite::orNull;
    // Times are kept in UTC: their text reads back without a time-zone conversion per student.
    const auto isoOrNull = [](const std::optional<QDateTime> &value) {
        return value ? QJsonValue(WireFormats::isoDateTime(value->toUTC())) : QJsonValue(QJsonValue::Null);
    };
    return JsonFields {
        { "id", student.id },
        { "name", student.name },
        { "phone", student.phone },
        { "studentNumber", orNull(student.studentCode) },
        { "email", orNull(student.email) },
        { "imageUrl", orNull(student.imageUrl) },
        { "address", student.address },
        { "stage", student.stage },
        { "subjectIds", QJsonArray::fromStringList(student.subjectIds) },
        { "parentId", orNull(student.parentId) },
        { "status", enumName(student.status) },
        { "createdAt", WireFormats::isoDateTime(student.createdAt.toUTC()) },
        { "lastAttendance", isoOrNull(student.lastAttendance) },
        // Kept as well, so that a student saved again from the cache keeps them on the backend.
        { "parentPhone", orNull(student.parentPhone) },
        { "gradeLevel", orNull(student.gradeLevel) },
        { "schoolName", orNull(student.schoolName) },
        { "academicYear", orNull(student.academicYear) },
        { "walletBalance", student.walletBalance },
        { "discountType", student.discountType },
        { "discountValue", student.discountValue },
        { "discountReason", orNull(student.discountReason) },
    };
}

// The fallbacks stand in for absent values: required texts become empty, numbers 0 and the
// discount type "none", while optional fields stay unset.
Student StudentsLocalSource::_mapToStudent(const QJsonObject &map)
{
    using namespace JsonRead;
    Student s;
    s.id = strictText(field(map, QStringLiteral("id"))).value_or(QString());
    s.name = strictText(field(map, QStringLiteral("name"))).value_or(QString());
    s.phone = strictText(field(map, QStringLiteral("phone"))).value_or(QString());
    s.studentCode = strictText(field(map, QStringLiteral("studentNumber")));
    s.email = strictText(field(map, QStringLiteral("email")));
    s.imageUrl = strictText(field(map, QStringLiteral("imageUrl")));
    s.address = strictText(field(map, QStringLiteral("address"))).value_or(QString());
    s.stage = strictText(field(map, QStringLiteral("stage"))).value_or(QString());
    const Field subjectIds = field(map, QStringLiteral("subjectIds"));
    // Called for its check alone: the result is dropped, and a value of the wrong kind throws here
    // before textList reads it.
    strictArray(subjectIds);
    s.subjectIds = textList(subjectIds);
    s.parentId = strictText(field(map, QStringLiteral("parentId")));
    s.status = cachedStatus(map.value(QStringLiteral("status")));
    s.createdAt = dateTimeOrNow(field(map, QStringLiteral("createdAt")));
    s.lastAttendance = dateTime(field(map, QStringLiteral("lastAttendance")));
    s.parentPhone = strictText(field(map, QStringLiteral("parentPhone")));
    s.gradeLevel = strictText(field(map, QStringLiteral("gradeLevel")));
    s.schoolName = strictText(field(map, QStringLiteral("schoolName")));
    s.academicYear = strictText(field(map, QStringLiteral("academicYear")));
    s.walletBalance = strictReal(field(map, QStringLiteral("walletBalance"))).value_or(0);
    s.discountType = strictText(field(map, QStringLiteral("discountType"))).value_or(QStringLiteral("none"));
    s.discountValue = strictReal(field(map, QStringLiteral("discountValue"))).value_or(0);
    s.discountReason = strictText(field(map, QStringLiteral("discountReason")));
    return s;
}

// Reads leniently where _mapToStudent is strict: a name that is not text counts as empty here, yet
// makes the conversion of that entry throw.
StudentsRosterFilter::Searched StudentsLocalSource::_searchedOf(const QJsonObject &entry)
{
    return { entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("phone")).toString(),
        enumName(cachedStatus(entry.value(QStringLiteral("status")))),
        entry.value(QStringLiteral("stage")).toString() };
}

QString StudentsLocalSource::_idOf(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("id")).toString();
}

// An empty list may mean an empty roster, an unreadable text or an entry that did not convert; the
// printed line is what tells them apart.
QList<Student> StudentsLocalSource::getStudents() const
{
    return toStudents(getEntries());
}

QList<QJsonObject> StudentsLocalSource::getEntries() const
{
    try {
        return CachedJsonList::read(_composeKey());
    } catch (const std::exception &error) {
        printLoadError(error);
        return {};
    }
}

QCoro::Task<QList<QJsonObject>> StudentsLocalSource::getEntriesOffThread() const
{
    QCoro::Task<QList<QJsonObject>> reading = getEntriesOffThread(getText());
    co_return co_await reading;
}

// The key is composed now although the text was taken earlier, so the two belong together as long
// as the centre has not changed in between.
QCoro::Task<QList<QJsonObject>> StudentsLocalSource::getEntriesOffThread(std::optional<QString> text) const
{
    QList<QJsonObject> entries;
    try {
        QCoro::Task<QList<QJsonObject>> parsing
            = CachedJsonList::parseOffThread(_composeKey(), std::move(text));
        entries = co_await parsing;
    } catch (const std::exception &error) {
        // The list is still empty here, since it is assigned after the await has succeeded.
        printLoadError(error);
    }
    co_return entries;
}

std::optional<QString> StudentsLocalSource::getText() const
{
    return KeyValueStore::instance().getString(_composeKey());
}

// Meant for a caller that awaited something between getText() and its own write, where another
// write may have come in.
bool StudentsLocalSource::stillHolds(const std::optional<QString> &text) const
{
    return CachedJsonList::stillHolds(_composeKey(), text);
}

QList<Student> StudentsLocalSource::toStudents(const QList<QJsonObject> &entries) const
{
    // Leaves without a line, so a failed read is not followed by one saying that 0 students were
    // loaded.
    if (entries.isEmpty())
        return {};
    Converted converted = convert(entries);
    Console::print(converted.line);
    return std::move(converted.students);
}

QCoro::Task<QList<Student>> StudentsLocalSource::toStudentsOffThread(QList<QJsonObject> entries) const
{
    if (entries.isEmpty())
        co_return QList<Student>();
    // The entries go with the worker and are let go there. A named future: GCC destroys a
    // temporary one's task twice when it is awaited in place.
    QFuture<Converted> converting
        = QtConcurrent::run([entries = std::move(entries)] { return convert(entries); });
    Converted converted = co_await converting;
    Console::print(converted.line);
    co_return std::move(converted.students);
}

// Builds the entries afresh, so a key that _studentToMap does not write is lost; saveEntries keeps
// entries as they are.
void StudentsLocalSource::saveStudents(const QList<Student> &students) const
{
    QList<QJsonObject> entries;
    entries.reserve(students.size());
    for (const Student &student : students)
        entries.append(_studentToMap(student).toObject());
    saveEntries(entries);
}

void StudentsLocalSource::saveEntries(const QList<QJsonObject> &entries) const
{
    QJsonArray array;
    for (const QJsonObject &entry : entries)
        array.append(entry);
    // Comes before the line below, so a write that throws is not reported as saved.
    CachedJsonList::write(_composeKey(), array);
    Console::print(QStringLiteral("💾 [StudentsLocal] Saved %1 students").arg(entries.size()));
}

std::optional<QDateTime> StudentsLocalSource::getLastCacheTime() const
{
    // Asked with the same key as the roster, so this is the time of the current centre's last
    // write, not another centre's.
    return CachedJsonList::writtenAt(_composeKey());
}
