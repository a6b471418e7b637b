/*
 * Holds the JSON reading and writing, the copying with changes, and the equality and hashing of
 * the app's main values. Each type has an identity() tuple naming the fields that count, and both
 * operator== and qHash go through it, which keeps equal values on equal hashes. Several tuples
 * leave fields out, so "equal" does not mean that every field matches. The copyWith() methods
 * start from a full copy and replace only what the given changes contain.
 */
#include "shared/models/models.h"

#include <QJsonArray>

#include <tuple>

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "shared/models/value_equality.h"

namespace {

// Stage, subjects, e-mail and wallet balance are not compared, so a student changed only in these
// still equals the old value. Code that must notice such a change cannot rely on ==.
auto identity(const Student &s)
{
    return std::tie(
        s.id, s.name, s.phone, s.parentPhone, s.status, s.discountType, s.discountValue, s.discountReason);
}

auto identity(const Subject &s)
{
    return std::tie(s.id, s.name, s.studentCount, s.gradeLevel);
}

// Capacity, equipment and status are left out, so a room that turns from available to occupied
// still compares equal.
auto identity(const Room &r)
{
    return std::tie(r.id, r.number, r.name);
}

// Amounts, method and status do not count: a payment before and after it is paid is equal as long
// as id, student and month match.
auto identity(const Payment &p)
{
    return std::tie(p.id, p.studentId, p.month);
}

auto identity(const Expense &e)
{
    return std::tie(e.id, e.title, e.amount, e.category, e.date, e.method, e.description, e.createdAt);
}

// The status counts here, so marking a student late instead of present gives an unequal record.
auto identity(const AttendanceRecord &r)
{
    return std::tie(r.id, r.studentId, r.date, r.status);
}

auto identity(const AppNotification &n)
{
    return std::tie(n.id, n.title, n.createdAt);
}

// There is no id to go by, so two sets of figures are equal only when all seven values match.
auto identity(const DashboardStats &d)
{
    return std::tie(d.studentCount, d.monthlyRevenue, d.studentGrowth, d.revenueGrowth, d.attendanceGrowth,
        d.nextSessionTime, d.nextSessionName);
}

// Keeps the key in the row with a null when there is no time.
QJsonValue isoOrNull(const std::optional<QDateTime> &value)
{
    return value ? QJsonValue(WireFormats::isoDateTime(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Many fields are looked up under two key names, so that rows with either naming can be read by
// the same code.
Student Student::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    Student s;
    s.id = text(first(json, { "id", "student_id" }));
    s.name = text(first(json, { "name", "full_name" }));
    s.phone = text(field(json, "phone"));
    s.studentCode = strictText(first(json, { "student_code", "studentNumber" }));
    s.email = strictText(field(json, "email"));
    s.imageUrl = strictText(first(json, { "image_url", "avatar_url" }));
    s.address = text(field(json, "address"));
    // "grade_level" can feed both this field and gradeLevel below: a row that has only that key
    // fills the two with the same text.
    s.stage = text(first(json, { "stage", "grade_level" }));
    s.subjectIds = textList(first(json, { "subject_ids", "subjectIds" }));
    s.parentId = strictText(first(json, { "parent_id", "guardian_id" }));
    s.parentPhone = strictText(first(json, { "parent_phone", "guardian_phone" }));
    s.status = _parseStatus(json.value("status"));
    // A creation time is always set, with the current time standing in, while a missing last
    // attendance stays none so that it is not mistaken for a visit today.
    s.createdAt = dateTimeOrNow(field(json, "created_at"));
    s.lastAttendance = dateTime(field(json, "last_attendance"));
    s.gradeLevel = strictText(field(json, "grade_level"));
    s.schoolName = strictText(field(json, "school_name"));
    s.academicYear = strictText(field(json, "academic_year"));
    s.walletBalance = strictReal(field(json, "wallet_balance")).value_or(0);
    // "none" is the very text hasDiscount() tests for, so a row without a type counts as having no
    // discount.
    s.discountType = strictText(field(json, "discount_type")).value_or(QStringLiteral("none"));
    s.discountValue = strictReal(field(json, "discount_value")).value_or(0);
    s.discountReason = strictText(field(json, "discount_reason"));
    return s;
}

// Compares in lower case, so "Accepted" and "ACTIVE" both give active. Text that matches nothing
// gives inactive, unlike a missing status.
StudentStatus Student::_parseStatus(const QJsonValue &value)
{
    // Must come before the text comparison, or a row without a status would fall through to
    // inactive.
    if (value.isNull() || value.isUndefined())
        return StudentStatus::active;
    const QString status = JsonRead::textOf(value).toLower();
    if (status == QLatin1String("active") || status == QLatin1String("accepted"))
        return StudentStatus::active;
    if (status == QLatin1String("suspended"))
        return StudentStatus::suspended;
    if (status == QLatin1String("overdue"))
        return StudentStatus::overdue;
    return StudentStatus::inactive;
}

// Writes one key per field, so a student read from "full_name" or "guardian_phone" goes out under
// "name" and "parent_phone". fromJson() accepts these keys again.
JsonFields Student::toJson() const
{
    using JsonWrite::orNull;
    return JsonFields {
        { "id", id },
        { "name", name },
        { "phone", phone },
        { "student_code", orNull(studentCode) },
        { "email", orNull(email) },
        { "image_url", orNull(imageUrl) },
        { "address", address },
        { "stage", stage },
        { "subject_ids", QJsonArray::fromStringList(subjectIds) },
        { "parent_id", orNull(parentId) },
        { "parent_phone", orNull(parentPhone) },
        { "status", enumName(status) },
        { "created_at", WireFormats::isoDateTime(createdAt) },
        { "last_attendance", isoOrNull(lastAttendance) },
        { "grade_level", orNull(gradeLevel) },
        { "school_name", orNull(schoolName) },
        { "academic_year", orNull(academicYear) },
        { "wallet_balance", walletBalance },
        { "discount_type", discountType },
        { "discount_value", discountValue },
        { "discount_reason", orNull(discountReason) },
    };
}

// A change that is not given keeps the old value. Fields not named below, such as the id, the
// status and the wallet balance, are carried over as they are.
Student Student::copyWith(const Changes &changes) const
{
    Student copy = *this;
    copy.name = changes.name.value_or(name);
    copy.phone = changes.phone.value_or(phone);
    // Assigned only when given, since a plain assignment would erase the stored value. An optional
    // field can therefore be replaced, even by empty text, but not set back to none.
    if (changes.email)
        copy.email = changes.email;
    copy.address = changes.address.value_or(address);
    copy.stage = changes.stage.value_or(stage);
    copy.subjectIds = changes.subjectIds.value_or(subjectIds);
    if (changes.parentPhone)
        copy.parentPhone = changes.parentPhone;
    if (changes.schoolName)
        copy.schoolName = changes.schoolName;
    if (changes.academicYear)
        copy.academicYear = changes.academicYear;
    copy.discountType = changes.discountType.value_or(discountType);
    copy.discountValue = changes.discountValue.value_or(discountValue);
    if (changes.discountReason)
        copy.discountReason = changes.discountReason;
    return copy;
}

// Both parts must hold: a type with the value 0 is no discount, and neither is "none" with a value
// of 20.
bool Student::hasDiscount() const
{
    return discountType != QLatin1String("none") && discountValue > 0;
}

bool operator==(const Student &a, const Student &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const Student &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}

bool operator==(const Subject &a, const Subject &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const Subject &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}

Room Room::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    Room r;
    r.id = strictText(field(json, "id")).value_or(QString());
    r.number = text(first(json, { "number", "room_number" }));
    r.name = strictText(field(json, "name")).value_or(QString());
    r.capacity = strictWhole(field(json, "capacity")).value_or(0);
    const Field equipment = field(json, "equipment");
    // Called only for its check, which throws when the value is of another kind. The result is
    // dropped because textList() reads the entries next.
    strictArray(equipment);
    r.equipment = textList(equipment);
    r.status = _parseRoomStatus(json.value("status"));
    return r;
}

// Case matters here, unlike in the student's status: "occupied" matches, but "Occupied" gives
// available, as does a missing or unknown status.
RoomStatus Room::_parseRoomStatus(const QJsonValue &value)
{
    const QString status = JsonRead::textOf(value);
    if (status == QLatin1String("occupied"))
        return RoomStatus::occupied;
    if (status == QLatin1String("maintenance"))
        return RoomStatus::maintenance;
    return RoomStatus::available;
}

bool operator==(const Room &a, const Room &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const Room &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}

// The student and the month stay as they were, so the copy equals the original unless the id
// changes.
Payment Payment::copyWith(const Changes &changes) const
{
    Payment copy = *this;
    copy.id = changes.id.value_or(id);
    copy.method = changes.method.value_or(method);
    copy.paidAmount = changes.paidAmount.value_or(paidAmount);
    // A paid date can be set or replaced this way but not removed.
    if (changes.paidDate)
        copy.paidDate = changes.paidDate;
    copy.status = changes.status.value_or(status);
    return copy;
}

bool operator==(const Payment &a, const Payment &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const Payment &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}

bool operator==(const Expense &a, const Expense &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const Expense &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}

// Takes the date from the clock at each call, so two empty records made at different moments can
// compare unequal.
AttendanceRecord AttendanceRecord::empty()
{
    AttendanceRecord record;
    record.date = Clock::instance().now();
    record.status = AttendanceStatus::absent;
    return record;
}

// Only the id and the status can be replaced, and both count for equality, so a real change to
// either is seen by ==.
AttendanceRecord AttendanceRecord::copyWith(const Changes &changes) const
{
    AttendanceRecord copy = *this;
    copy.id = changes.id.value_or(id);
    copy.status = changes.status.value_or(status);
    return copy;
}

bool operator==(const AttendanceRecord &a, const AttendanceRecord &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const AttendanceRecord &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}

bool operator==(const AppNotification &a, const AppNotification &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

// Notifications with the same id, title and creation time share one entry in a hash, even if other
// fields differ.
std::size_t qHash(const AppNotification &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}

bool operator==(const DashboardStats &a, const DashboardStats &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

// Uses the tuple that operator== compares, so a field added to only one of them would break
// lookups.
std::size_t qHash(const DashboardStats &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}
