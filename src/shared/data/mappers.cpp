/*
 * Translates between the backend's JSON rows and the program's models, in both directions for most
 * of them. Reading accepts several column names or nested joins for one value and fills gaps with
 * defaults, while writing uses a single set of column names. The two directions are not exact
 * mirrors: some model fields are never written, and an expense's title and description travel
 * joined in one column and are split again on reading. The mappers keep no state between calls;
 * the current time comes from the shared Clock.
 */
#include "shared/data/mappers.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/models/month_names.h"
#include "shared/models/payment_reference.h"
#include "shared/models/week_days.h"

namespace {

// An absent field becomes an explicit null, so the key is still there for whoever reads the
// prepared object.
QJsonValue valueOrNull(const JsonRead::Field &field)
{
    return field.isPresent() ? field.value : QJsonValue(QJsonValue::Null);
}

QJsonValue isoOrNull(const std::optional<QDateTime> &value)
{
    return value ? QJsonValue(WireFormats::isoDateTime(*value)) : QJsonValue(QJsonValue::Null);
}

// An empty string counts as no value here, so an unassigned reference goes out as null and not as
// an empty id.
QJsonValue nonEmptyOrNull(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Backend times carry seconds ("14:30:00"); the timetable shows hours and minutes.
QString normalizeTime(const QString &time)
{
    if (time.isEmpty())
        return time;
    const QStringList pieces = time.split(QLatin1Char(':'));
    // Text without a colon comes back unchanged. Otherwise the first two pieces are kept as they
    // are, without padding or range checks: "14:30:00" gives "14:30" and "9:5:00" gives "9:5".
    if (pieces.size() < 2)
        return time;
    return pieces.at(0) + QLatin1Char(':') + pieces.at(1);
}

// The backend's class of an expense category, written as "expense_type".
QString expenseClass(ExpenseCategory category)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // category added later; until it gets a case, it is written as "other".
    switch (category) {
    case ExpenseCategory::rent:
    case ExpenseCategory::utilities:
    case ExpenseCategory::maintenance:
        return QStringLiteral("fixed");
    case ExpenseCategory::salary:
        return QStringLiteral("administrative");
    case ExpenseCategory::supplies:
        return QStringLiteral("educational");
    case ExpenseCategory::other:
        break;
    }
    return QStringLiteral("other");
}

// Used both to join an expense's title and description and to take them apart. Changing it would
// leave descriptions already stored with the old separator unsplit.
const QString titleSeparator = QStringLiteral(" - ");

} // namespace

Student StudentMapper::fromSupabase(const QJsonObject &row)
{
    using namespace JsonRead;
    QStringList subjectIds;
    // The joined course rows win whenever they are an array, even an empty one: the plain
    // "subjectIds" list is read only when there is no such array.
    if (const std::optional<QJsonArray> courses = strictArray(field(row, "student_courses"))) {
        for (const QJsonValue &element : *courses) {
            // The id may stand on the link row itself or inside the joined course. An element that
            // is not an object turns into an empty one here, so the look-up before the isObject()
            // test does no harm.
            const Field courseId = firstPath(element.toObject(), { { "course_id" }, { "courses", "id" } });
            if (element.isObject() && courseId.isPresent())
                subjectIds.append(textOf(courseId.value));
        }
    } else if (const std::optional<QJsonArray> ids = strictArray(field(row, "subjectIds"))) {
        subjectIds = textList(Field { QStringLiteral("subjectIds"), *ids });
    }

    // Works on a copy that brings the alternative column names under the keys set below, leaving
    // the caller's row as it was. Each insert replaces a value already stored under that key.
    QJsonObject prepared = row;
    prepared.insert("subject_ids", QJsonArray::fromStringList(subjectIds));
    prepared.insert("grade_level", valueOrNull(first(row, { "grade_level", "stage" })));
    prepared.insert("created_at", valueOrNull(first(row, { "created_at", "enrolled_at" })));
    return Student::fromJson(prepared);
}

AttendanceRecord AttendanceMapper::fromSupabase(const QJsonObject &row)
{
    using namespace JsonRead;
    AttendanceRecord r;
    r.id = text(field(row, "id"));
    r.studentId = text(field(row, "student_id"));
    r.studentName = text(firstPath(row, { { "students", "full_name" }, { "student_name" } }));
    // The id may come from any of four columns, and the record does not remember which.
    // toSupabase() writes it back as "session_id" whatever its source.
    r.sessionId = optionalText(first(row, { "schedule_id", "session_id", "lesson_id", "group_id" }));
    r.sessionName = optionalText(firstPath(row,
        { { "schedules", "name" }, { "session_name" }, { "lessons", "title" }, { "groups", "group_name" },
            { "groups", "courses", "name" } }));
    r.date = dateTimeOrNow(field(row, "date"));
    // Desks and older rows differ in case ("Absent", "ABSENT"); reading those as present would
    // mark an absent student as attending.
    const QString status = text(field(row, "status")).toLower();
    // Any word not matched below, an empty status included, ends as present.
    if (status == QLatin1String("absent"))
        r.status = AttendanceStatus::absent;
    else if (status == QLatin1String("late"))
        r.status = AttendanceStatus::late;
    else if (status == QLatin1String("excused"))
        r.status = AttendanceStatus::excused;
    else
        r.status = AttendanceStatus::present;
    r.notes = strictText(field(row, "notes"));
    r.checkInTime = dateTime(field(row, "check_in_time"));
    r.checkOutTime = dateTime(field(row, "check_out_time"));
    return r;
}

JsonFields AttendanceMapper::toSupabase(const AttendanceRecord &record, const QString &centerId)
{
    using JsonWrite::orNull;
    // The student's and session's names are left out: they are read from joined rows or copies and
    // are not part of what this mapper writes.
    return JsonFields {
        { "id", record.id },
        { "student_id", record.studentId },
        { "session_id", orNull(record.sessionId) },
        { "date", WireFormats::isoDateTime(record.date) },
        { "status", enumName(record.status) },
        { "notes", orNull(record.notes) },
        { "check_in_time", isoOrNull(record.checkInTime) },
        { "check_out_time", isoOrNull(record.checkOutTime) },
        { "center_id", centerId },
        { "updated_at", WireFormats::isoDateTime(Clock::instance().now()) },
    };
}

Payment PaymentMapper::fromInvoicePayment(const QJsonObject &row, const QHash<QString, QString> &studentNames)
{
    using namespace JsonRead;
    // Without a joined invoice the object is empty, so the student id finds no source and month
    // and year fall back to today's.
    const QJsonObject invoice = strictObject(field(row, "student_invoices")).value_or(QJsonObject());
    const QDate today = Clock::instance().now().date();
    const Field monthField = field(invoice, "month");
    const Field yearField = field(invoice, "year");
    // Month and year fall back separately: an invoice with a month but no year is placed in that
    // month of the current year.
    const QJsonValue month = monthField.isPresent() ? monthField.value : QJsonValue(today.month());
    const QJsonValue year = yearField.isPresent() ? yearField.value : QJsonValue(today.year());

    QString label = QStringLiteral("غير محدد");
    if (month.isDouble()) {
        const double number = month.toDouble();
        // The floor comparison turns away fractions before the cast would cut them: 3.5 keeps the
        // undefined label instead of becoming March. A month sent as text, such as "3", never gets
        // here and keeps that label too.
        if (number >= 1 && number <= 12 && number == std::floor(number))
            label = MonthNames::arabicName(int(number));
    }

    Payment p;
    p.id = text(field(row, "id"));
    p.studentId = text(field(invoice, "student_id"));
    // Rows carry only the student's id, so the caller supplies the names; an id missing from the
    // hash gives an empty name.
    p.studentName = studentNames.value(p.studentId);
    p.amount = number(field(row, "amount"));
    // A row here is a payment already made, so the paid amount equals the amount, the status is
    // paid and it cannot be overdue.
    p.paidAmount = p.amount;
    // Both a missing method and a word that names no known method end as cash.
    p.method = enumFromName<PaymentMethod>(text(field(row, "payment_method"), QStringLiteral("cash")))
                   .value_or(PaymentMethod::cash);
    p.status = PaymentStatus::paid;
    p.month = label;
    // The row's payment time serves as both the due and the paid date, as no separate due date is
    // read.
    p.dueDate = dateTime(field(row, "paid_at"));
    p.paidDate = p.dueDate;
    // A desk's reference, sent with the payment to a backend that keeps no payment id, is no note.
    const std::optional<QString> notes = strictText(field(row, "notes"));
    p.notes = PaymentReference::withoutReference(notes);
    p.deskPaymentId = PaymentReference::referenceIn(notes);
    // The month is padded to two digits, so month 3 of 2024 gives "2024-03" and such keys sort in
    // calendar order as text.
    p.monthYear = textOf(year) + QLatin1Char('-') + textOf(month).rightJustified(2, QLatin1Char('0'));
    p.isOverdue = false;
    return p;
}

ScheduleSession ScheduleMapper::fromSupabase(const QJsonObject &row)
{
    using namespace JsonRead;
    const Field rawStatus = field(row, "status");
    const QString statusText = text(rawStatus, QStringLiteral("scheduled"));
    // The words are compared exactly, without the lower-casing attendance does, so "Ongoing" or an
    // unknown word stays scheduled.
    SessionStatus status = SessionStatus::scheduled;
    if (statusText == QLatin1String("ongoing"))
        status = SessionStatus::ongoing;
    else if (statusText == QLatin1String("completed"))
        status = SessionStatus::completed;
    else if (statusText == QLatin1String("cancelled"))
        status = SessionStatus::cancelled;

    // Stands for absent values in the log only. The raw status is printed with it, so a missing
    // status can be told from a real "scheduled", which is also the parsing default.
    const QString null = QStringLiteral("null");
    Console::print(QStringLiteral("🔍 [ScheduleMapper] Parsing session ") + text(field(row, "id"), null));
    Console::print(QStringLiteral("   -> Raw status from DB: ") + text(rawStatus, null));
    Console::print(QStringLiteral("   -> Status string to parse: ") + statusText);
    Console::print(QStringLiteral("   -> Parsed SessionStatus enum: ") + enumText(status));

    ScheduleSession s;
    s.id = text(field(row, "id"));
    s.subjectId = text(first(row, { "course_id", "subject_id" }));
    s.subjectName = text(firstPath(row, { { "courses", "name" }, { "subject_name" } }));
    s.teacherId = text(field(row, "teacher_id"));
    s.teacherName = text(firstPath(row, { { "teachers", "full_name" }, { "teacher_name" } }));
    s.roomId = text(first(row, { "classroom_id", "room_id" }));
    s.roomName = text(firstPath(row, { { "classrooms", "name" }, { "rooms", "name" }, { "room_name" } }));
    s.dayOfWeek = _parseDayOfWeek(row.value("day_of_week"));
    s.startTime = normalizeTime(text(field(row, "start_time")));
    s.endTime = normalizeTime(text(field(row, "end_time")));
    s.status = status;
    s.gradeLevel = text(field(row, "grade_level"));
    s.groupId = optionalText(field(row, "group_id"));
    s.groupName = optionalText(firstPath(row, { { "groups", "group_name" }, { "group_name" } }));
    return s;
}

qint64 ScheduleMapper::_parseDayOfWeek(const QJsonValue &value)
{
    return WeekDays::read(value);
}

JsonFields ScheduleMapper::toSupabase(const ScheduleSession &session, const QString &centerId)
{
    // The row carries no session id, and the subject, teacher and room names are not written. The
    // times go out as the session holds them, so one read as "14:30:00" is sent back as "14:30".
    JsonFields row {
        { "course_id", session.subjectId },
        { "teacher_id", nonEmptyOrNull(session.teacherId) },
        { "classroom_id", nonEmptyOrNull(session.roomId) },
        { "day_of_week", WeekDays::toBackend(session.dayOfWeek) },
        { "start_time", session.startTime },
        { "end_time", session.endTime },
        { "center_id", centerId },
        { "grade_level", JsonWrite::orNull(session.gradeLevel) },
        { "status", enumName(session.status) },
    };
    // Without a group the key is left out altogether, unlike the teacher and room, which are sent
    // as null.
    if (session.groupId && !session.groupId->isEmpty())
        row.insert("group_id", *session.groupId);
    return row;
}

Subject SubjectMapper::fromSupabase(const QJsonObject &row)
{
    using namespace JsonRead;
    Subject s;
    s.id = text(field(row, "id"));
    s.name = text(field(row, "name"));
    s.description = strictText(field(row, "description"));
    // Either column is accepted on reading, but toSupabase() writes "fee" only.
    s.fee = number(first(row, { "fee", "monthly_fee" }));
    // Not read from the row: each subject read here counts as active.
    s.isActive = true;
    s.studentCount = strictWhole(field(row, "student_count")).value_or(0);
    s.gradeLevel = optionalText(field(row, "grade_level"));
    return s;
}

JsonFields SubjectMapper::toSupabase(const Subject &subject, const QString &centerId, Write write)
{
    JsonFields row {
        { "id", subject.id },
        { "name", subject.name },
    };
    // The code depends on the current time, so generating it on every write would give an existing
    // subject a new one. Other writes leave the key out.
    if (write == Write::create)
        row.insert("code", _generateCode(subject.name));
    row.insert("description", JsonWrite::orNull(subject.description));
    row.insert("fee", subject.fee);
    row.insert("center_id", centerId);
    row.insert("updated_at", WireFormats::isoDateTime(Clock::instance().now()));
    return row;
}

QString SubjectMapper::_generateCode(const QString &name)
{
    QString letters;
    // Only A to Z and 0 to 9 survive, so accented or Arabic letters drop out. A name made only of
    // those leaves nothing before the dash.
    for (const QChar c : name.trimmed().toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            letters.append(c);
    }
    // Takes up to three characters of the name and skips the first eight of the time text: "Math
    // 101" at 1700000012345 gives "MAT-12345".
    return letters.left(3) + QLatin1Char('-') + WireFormats::epochMillisText(Clock::instance().now()).mid(8);
}

Room RoomMapper::fromSupabase(const QJsonObject &row)
{
    using namespace JsonRead;
    Room r;
    r.id = text(field(row, "id"));
    r.number = text(first(row, { "room_number", "code", "number" }));
    r.name = text(field(row, "name"));
    r.capacity = wholeNumber(field(row, "capacity"));
    r.equipment = textList(field(row, "equipment"));
    const Field status = field(row, "status");
    // A missing status means available, but an unrecognised one ends as maintenance, so a room in
    // an unknown state is not shown as free.
    if (!status.isPresent())
        r.status = RoomStatus::available;
    else if (text(status) == QLatin1String("available"))
        r.status = RoomStatus::available;
    else if (text(status) == QLatin1String("occupied"))
        r.status = RoomStatus::occupied;
    else
        r.status = RoomStatus::maintenance;
    return r;
}

Expense ExpenseMapper::fromSupabase(const QJsonObject &row)
{
    using namespace JsonRead;
    // These must match the words expenseClass() can return. A class added there but not here would
    // be read back as the expense's title.
    static const QStringList classWords { QStringLiteral("fixed"), QStringLiteral("administrative"),
        QStringLiteral("educational"), QStringLiteral("other") };
    Expense e;
    e.id = text(field(row, "id"));
    e.title = text(field(row, "expense_type"));
    e.description = strictText(field(row, "description"));
    // A row whose type is not a class word holds the title there directly, and its description is
    // kept whole.
    if (classWords.contains(e.title) && e.description) {
        // Written as the category's class and "title - description": take the two back apart.
        const QString combined = *e.description;
        // The first separator divides: "Rent - May - late" gives the title "Rent" and the
        // description "May - late". With no separator the whole text is the title.
        const qsizetype separator = combined.indexOf(titleSeparator);
        e.title = separator < 0 ? combined : combined.left(separator);
        const QString rest = separator < 0 ? QString() : combined.mid(separator + titleSeparator.size());
        e.description = rest.isEmpty() ? std::nullopt : std::optional(rest);
    }
    e.amount = number(field(row, "amount"));
    e.category = _parseCategory(row.value("category"));
    e.date = dateTimeOrNow(field(row, "date"));
    // The row's payment method is neither read here nor written by toSupabase().
    e.method = PaymentMethod::cash;
    e.createdAt = dateTimeOrNow(field(row, "created_at"));
    return e;
}

ExpenseCategory ExpenseMapper::_parseCategory(const QJsonValue &value)
{
    // Lower-casing lets "Rent" match the lower-case enumerator name; a word that matches none
    // becomes other.
    const QString category = JsonRead::textOf(value).toLower();
    const std::optional<ExpenseCategory> known = enumFromName<ExpenseCategory>(category);
    return known.value_or(ExpenseCategory::other);
}

JsonFields ExpenseMapper::toSupabase(const Expense &expense, const QString &centerId)
{
    // The type column is taken by the category's class, so the title has to travel in the
    // description. Title "Rent" with description "May" in the rent category is written as type
    // "fixed" and description "Rent - May", which fromSupabase() splits again.
    QString description = expense.title;
    if (expense.description && !expense.description->isEmpty())
        description += titleSeparator + *expense.description;
    return JsonFields {
        { "id", expense.id },
        { "expense_type", expenseClass(expense.category) },
        { "amount", expense.amount },
        { "category", enumName(expense.category) },
        { "date", WireFormats::calendarDate(expense.date) },
        { "description", description },
        { "center_id", centerId },
    };
}
