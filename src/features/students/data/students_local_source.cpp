#include "features/students/data/students_local_source.h"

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

StudentStatus cachedStatus(const QJsonValue &value)
{
    return enumFromName<StudentStatus>(value.toString()).value_or(StudentStatus::active);
}

} // namespace

QString StudentsLocalSource::_composeKey()
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? QStringLiteral("cache_students_") + *centerId : QStringLiteral("cache_students");
}

JsonFields StudentsLocalSource::_studentToMap(const Student &student)
{
    using JsonWrite::orNull;
    // Times are kept in UTC: their text reads back without a time-zone conversion per student.
    const auto isoOrNull = [](const std::optional<QDateTime> &value) {
        return value ? QJsonValue(WireFormats::isoDateTime(value->toUTC())) : QJsonValue(QJsonValue::Null);
    };
    return JsonFields{
        {"id", student.id},
        {"name", student.name},
        {"phone", student.phone},
        {"studentNumber", orNull(student.studentCode)},
        {"email", orNull(student.email)},
        {"imageUrl", orNull(student.imageUrl)},
        {"address", student.address},
        {"stage", student.stage},
        {"subjectIds", QJsonArray::fromStringList(student.subjectIds)},
        {"parentId", orNull(student.parentId)},
        {"status", enumName(student.status)},
        {"createdAt", WireFormats::isoDateTime(student.createdAt.toUTC())},
        {"lastAttendance", isoOrNull(student.lastAttendance)},
        // Kept as well, so that a student saved again from the cache keeps them on the backend.
        {"parentPhone", orNull(student.parentPhone)},
        {"gradeLevel", orNull(student.gradeLevel)},
        {"schoolName", orNull(student.schoolName)},
        {"academicYear", orNull(student.academicYear)},
        {"walletBalance", student.walletBalance},
        {"discountType", student.discountType},
        {"discountValue", student.discountValue},
        {"discountReason", orNull(student.discountReason)},
    };
}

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

QList<Student> StudentsLocalSource::getStudents() const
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
            throw FormatException(QStringLiteral("the cached roster is not a list"));
        const QJsonArray array = document.array();
        QList<Student> students;
        students.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                throw FormatException(QStringLiteral("a cached student is not an object"));
            students.append(_mapToStudent(element.toObject()));
        }
        Console::print(QStringLiteral("💾 [StudentsLocal] Loaded %1 students").arg(students.size()));
        return students;
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("⚠️ [StudentsLocal] Error loading students: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

void StudentsLocalSource::saveStudents(const QList<Student> &students) const
{
    QJsonArray array;
    for (const Student &student : students)
        array.append(_studentToMap(student).toObject());
    const QString key = _composeKey();
    KeyValueStore &store = KeyValueStore::instance();
    store.setString(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    store.setString(timestampKey(key), WireFormats::isoDateTime(Clock::instance().now().toLocalTime()));
    Console::print(QStringLiteral("💾 [StudentsLocal] Saved %1 students").arg(students.size()));
}

std::optional<QDateTime> StudentsLocalSource::getLastCacheTime() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(timestampKey(_composeKey()));
    if (!text)
        return std::nullopt;
    return WireFormats::parseIsoDateTime(*text);
}
