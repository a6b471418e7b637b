/*
 * Covers reading students and rooms from JSON rows, writing students back, copies with replaced
 * fields, which fields count for equality in several models, and how enumerators map to names and
 * positions. Student equality looks at part of the fields only, so round trips go through a
 * field-by-field helper instead of ==. Tests that compare a default taken from the current time
 * install a scoped clock first and check against its start.
 */
#include "shared/models/models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include "core/utils/json_read.h"
#include "platform/clock.h"
#include "shared/models/model_test_support.h"

namespace {

// The optional fields are filled too, and the status is not the default, so a key lost in a round
// trip leaves a visible gap. The 250 ms in createdAt check that the written timestamp keeps
// milliseconds.
Student fullStudent()
{
    return Student {
        .id = "s1",
        .name = "منى",
        .phone = "01000000001",
        .studentCode = "STD1741105800000",
        .email = "m@example.com",
        .imageUrl = "https://img/1.png",
        .address = "القاهرة",
        .stage = "الصف الأول الثانوي",
        .subjectIds = { "c1", "c2" },
        .parentId = "p1",
        .parentPhone = "01000000002",
        .status = StudentStatus::overdue,
        .createdAt = QDateTime(QDate(2025, 3, 4), QTime(18, 30, 1, 250)),
        .lastAttendance = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
        .gradeLevel = "الصف الأول الثانوي",
        .schoolName = "مدرسة النيل",
        .academicYear = "2024/2025",
        .walletBalance = 150.5,
        .discountType = "percentage",
        .discountValue = 10,
        .discountReason = "أخوة",
    };
}

// Needed because == on students ignores fields such as email and walletBalance and would pass even
// if a round trip lost them. A new Student field has to be added here, or the round-trip tests
// will not notice its loss. EXPECT checks go on after a failure, so one run reports all the fields
// that differ.
void expectSameFields(const Student &a, const Student &b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.phone, b.phone);
    EXPECT_EQ(a.studentCode, b.studentCode);
    EXPECT_EQ(a.email, b.email);
    EXPECT_EQ(a.imageUrl, b.imageUrl);
    EXPECT_EQ(a.address, b.address);
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(a.subjectIds, b.subjectIds);
    EXPECT_EQ(a.parentId, b.parentId);
    EXPECT_EQ(a.parentPhone, b.parentPhone);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.createdAt, b.createdAt);
    // QDateTime compares instants, so a local time that came back as UTC would still be equal
    // above; the time spec tells them apart.
    EXPECT_EQ(a.createdAt.timeSpec(), b.createdAt.timeSpec());
    EXPECT_EQ(a.lastAttendance, b.lastAttendance);
    EXPECT_EQ(a.gradeLevel, b.gradeLevel);
    EXPECT_EQ(a.schoolName, b.schoolName);
    EXPECT_EQ(a.academicYear, b.academicYear);
    EXPECT_EQ(a.walletBalance, b.walletBalance);
    EXPECT_EQ(a.discountType, b.discountType);
    EXPECT_EQ(a.discountValue, b.discountValue);
    EXPECT_EQ(a.discountReason, b.discountReason);
}

} // namespace

TEST(StudentFromJson, FillsAMinimalRowWithTheDefaults)
{
    // The row carries no creation date, so createdAt falls back to the current time, which must be
    // the fixed one for the check below.
    ScopedTestClock clock(clockStart);
    // student_id and full_name stand in for the absent id and name, and grade_level fills both
    // stage and gradeLevel.
    const Student s = Student::fromJson(
        row(R"({"student_id": "s9", "full_name": "علي", "grade_level": "الصف الثاني الثانوي"})"));
    EXPECT_EQ(s.id, "s9");
    EXPECT_EQ(s.name, "علي");
    EXPECT_EQ(s.stage, "الصف الثاني الثانوي");
    EXPECT_EQ(s.gradeLevel, QString("الصف الثاني الثانوي"));
    // Phone and address default to empty text, whereas the optional fields checked last stay
    // unset.
    EXPECT_EQ(s.phone, "");
    EXPECT_EQ(s.address, "");
    EXPECT_EQ(s.status, StudentStatus::active);
    EXPECT_EQ(s.discountType, "none");
    EXPECT_EQ(s.discountValue, 0.0);
    EXPECT_EQ(s.walletBalance, 0.0);
    EXPECT_EQ(s.createdAt, clockStart);
    EXPECT_TRUE(s.subjectIds.isEmpty());
    EXPECT_FALSE(s.studentCode || s.email || s.imageUrl || s.parentId || s.parentPhone || s.lastAttendance);
}

TEST(StudentFromJson, ReadsTheStatusWithoutRegardToCase)
{
    // The word accepted counts as active. An unrecognized word or a number gives inactive, but
    // null or a missing key gives active, so a status that is present and unknown is treated
    // differently from none at all. Groups and rooms go the other way and give an unknown word
    // their default.
    const struct
    {
        const char *json;
        StudentStatus status;
    } cases[] = {
        { R"({"status": "ACCEPTED"})", StudentStatus::active },
        { R"({"status": "active"})", StudentStatus::active },
        { R"({"status": "Suspended"})", StudentStatus::suspended },
        { R"({"status": "overdue"})", StudentStatus::overdue },
        { R"({"status": "rejected"})", StudentStatus::inactive },
        { R"({"status": 3})", StudentStatus::inactive },
        { R"({"status": null})", StudentStatus::active },
        { R"({})", StudentStatus::active },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Student::fromJson(row(c.json)).status, c.status);
    }
}

TEST(StudentFromJson, TakesFallbackKeysAndSubjectListsLeniently)
{
    // Where both keys of a pair are present, id wins over student_id and name over full_name. The
    // other keys stand alone and show alternative spellings being accepted, such as guardian_id
    // for parentId. Numbers in the subject list become text.
    const Student s = Student::fromJson(row(R"({"id": "a", "student_id": "b", "name": "N", "full_name": "F",
        "studentNumber": "STD1", "avatar_url": "u", "guardian_id": "g", "guardian_phone": "gp", "subjectIds": [3, "x"]})"));
    EXPECT_EQ(s.id, "a");
    EXPECT_EQ(s.name, "N");
    EXPECT_EQ(s.studentCode, QString("STD1"));
    EXPECT_EQ(s.imageUrl, QString("u"));
    EXPECT_EQ(s.parentId, QString("g"));
    EXPECT_EQ(s.parentPhone, QString("gp"));
    EXPECT_EQ(s.subjectIds, (QStringList { "3", "x" }));

    // A whole number loses its decimal point, so 2.0 becomes "2", while 2.5 keeps its fraction.
    EXPECT_EQ(Student::fromJson(row(R"({"subject_ids": [1, 2.0, 2.5]})")).subjectIds,
        (QStringList { "1", "2", "2.5" }));
    // Text in place of the list gives no subjects: it is neither split at the comma nor refused.
    EXPECT_TRUE(Student::fromJson(row(R"({"subject_ids": "c1,c2"})")).subjectIds.isEmpty());
    // The lenient texts take a number's decimal text.
    EXPECT_EQ(Student::fromJson(row(R"({"phone": 1001234567})")).phone, "1001234567");
}

TEST(StudentFromJson, FailsOnAStrictFieldOfAnotherKind)
{
    // An integer is fine for a decimal field; a number sent as text, as in the loop below, is not.
    EXPECT_EQ(Student::fromJson(row(R"({"wallet_balance": 10})")).walletBalance, 10.0);
    EXPECT_EQ(Student::fromJson(row(R"({"discount_value": 12.5})")).discountValue, 12.5);
    // The texts in this list refuse a number, unlike phone, which takes its decimal form. That
    // includes parent_phone, so the two phone fields follow different rules.
    for (const char *json : { R"({"wallet_balance": "10"})", R"({"discount_value": true})", R"({"email": 5})",
             R"({"student_code": 123})", R"({"grade_level": 3})", R"({"discount_type": false})",
             R"({"parent_phone": 100})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(Student::fromJson(row(json)), JsonReadError);
    }
}

TEST(StudentFromJson, GivesNowForABadCreationDateAndNoneForABadAttendanceDate)
{
    ScopedTestClock clock(clockStart);
    // A student needs a creation date, so a bad one becomes the current time, while the attendance
    // date is optional and is simply left unset.
    const Student s = Student::fromJson(row(R"({"created_at": "not a date", "last_attendance": "later"})"));
    EXPECT_EQ(s.createdAt, clockStart);
    EXPECT_FALSE(s.lastAttendance.has_value());
    const Student zoned = Student::fromJson(row(R"({"created_at": "2025-03-04T16:30:00.123456+00:00"})"));
    // QDateTime holds milliseconds, so .123456 seconds is cut to 123 ms.
    EXPECT_EQ(zoned.createdAt, QDateTime(QDate(2025, 3, 4), QTime(16, 30, 0, 123), Qt::UTC));
}

TEST(StudentToJson, WritesTheTwentyOneKeysAndReadsBackTheSameFields)
{
    const Student s = fullStudent();
    const JsonFields written = s.toJson();
    // Order counts in this comparison, so the keys must be written in exactly this sequence.
    EXPECT_EQ(written.keys(),
        (QStringList { "id", "name", "phone", "student_code", "email", "image_url", "address", "stage",
            "subject_ids", "parent_id", "parent_phone", "status", "created_at", "last_attendance",
            "grade_level", "school_name", "academic_year", "wallet_balance", "discount_type",
            "discount_value", "discount_reason" }));
    EXPECT_EQ(written.value("status").toString(), "overdue");
    EXPECT_EQ(written.value("subject_ids").toArray().size(), 2);

    expectSameFields(Student::fromJson(written), s);
    // Through JSON text too, as a cache stores it.
    const QJsonObject reparsed = QJsonDocument::fromJson(QJsonDocument(written.toObject()).toJson()).object();
    // QJsonObject keeps its keys sorted, so this trip also shows that reading does not depend on
    // the order in which toJson writes them.
    expectSameFields(Student::fromJson(reparsed), s);
}

TEST(StudentToJson, WritesNoneAsNullAndReadsItBackAsNone)
{
    // createdAt is given because an unreadable one would come back as the current time and spoil
    // the comparison at the end.
    const Student s { .id = "s1", .name = "N", .createdAt = clockStart };
    const JsonFields written = s.toJson();
    for (const char *key : { "student_code", "email", "image_url", "parent_id", "parent_phone",
             "last_attendance", "grade_level", "school_name", "academic_year", "discount_reason" }) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(written.value(key).isNull());
    }
    expectSameFields(Student::fromJson(written), s);
}

TEST(StudentCopy, CopyWithReplacesOnlyItsFieldsAndAPlainCopyChangesAnything)
{
    const Student s = fullStudent();
    // A replacement of 0 has to take effect, so copyWith must tell a field that was given from one
    // that was left out. Fields not named here keep the values of s.
    const Student renamed = s.copyWith({ .name = "سارة", .discountValue = 0 });
    EXPECT_EQ(renamed.name, "سارة");
    EXPECT_EQ(renamed.discountValue, 0.0);
    EXPECT_EQ(renamed.studentCode, s.studentCode);
    EXPECT_EQ(renamed.status, s.status);
    EXPECT_EQ(renamed.createdAt, s.createdAt);
    EXPECT_EQ(renamed.email, s.email);

    // The status, grade level, photo and parent are changed, and an optional field cleared, on a copy.
    Student edited = s;
    edited.status = StudentStatus::suspended;
    edited.gradeLevel = "الصف الثالث الثانوي";
    edited.imageUrl.reset();
    edited.parentId.reset();
    edited.email.reset();
    EXPECT_EQ(edited.status, StudentStatus::suspended);
    EXPECT_FALSE(edited.imageUrl || edited.parentId || edited.email);
    // The original still holds its values, so edits to a plain copy do not reach it.
    EXPECT_EQ(s.status, StudentStatus::overdue);
    EXPECT_TRUE(s.imageUrl && s.parentId && s.email);
}

TEST(StudentEquality, ComparesOnlyTheIdentifyingFields)
{
    const Student s = fullStudent();
    Student other = s;
    // None of these four fields counts towards equality, so two records of one student may hold
    // different data and still be equal.
    other.email = "other@example.com";
    other.studentCode = "STD2";
    other.walletBalance = 0;
    other.createdAt = clockStart;
    EXPECT_EQ(other, s);
    EXPECT_EQ(qHash(other), qHash(s));
    // QSet finds an entry by hash and then by ==, so both must ignore the same fields for the two
    // values to collapse into one.
    EXPECT_EQ((QSet<Student> { s, other }).size(), 1);

    other.parentPhone = "0123";
    EXPECT_NE(other, s);
    // Undoing the phone change makes the next check rest on discountReason alone.
    other = s;
    other.discountReason.reset();
    EXPECT_NE(other, s);
}

TEST(StudentDiscount, NeedsAKindAndAPositiveValue)
{
    // A discount needs a kind other than "none" and a value above zero. So 10 with "none" is no
    // discount, nor is a fixed -5, while a fixed 0.5 is one.
    const struct
    {
        const char *type;
        double value;
        bool has;
    } cases[] = {
        { "percentage", 0, false },
        { "none", 10, false },
        { "percentage", 10, true },
        { "fixed", 0.5, true },
        { "fixed", -5, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma inside the braces.
        EXPECT_EQ((Student { .discountType = c.type, .discountValue = c.value }.hasDiscount()), c.has);
    }
}

TEST(RoomFromJson, ReadsClassroomRows)
{
    // 30.0 is accepted as the whole number 30, and the 2 in the equipment list becomes text. With
    // no status in the row the room is available.
    const Room r = Room::fromJson(row(
        R"({"id": "r1", "room_number": "12", "name": "قاعة 1", "capacity": 30.0, "equipment": ["projector", 2]})"));
    EXPECT_EQ(r.id, "r1");
    EXPECT_EQ(r.number, "12");
    EXPECT_EQ(r.name, "قاعة 1");
    EXPECT_EQ(r.capacity, 30);
    EXPECT_EQ(r.equipment, (QStringList { "projector", "2" }));
    EXPECT_EQ(r.status, RoomStatus::available);

    // Room states match by exact case, unlike those of a student, so "Occupied" is unknown and
    // falls back to available.
    const struct
    {
        const char *json;
        RoomStatus status;
    } statuses[] = {
        { R"({"status": "occupied"})", RoomStatus::occupied },
        { R"({"status": "maintenance"})", RoomStatus::maintenance },
        { R"({"status": "broken"})", RoomStatus::available },
        { R"({"status": "Occupied"})", RoomStatus::available },
    };
    for (const auto &c : statuses) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Room::fromJson(row(c.json)).status, c.status);
    }
    // With both keys present, number wins; room_number is the fallback used in the first row.
    EXPECT_EQ(Room::fromJson(row(R"({"number": "A", "room_number": "12"})")).number, "A");
}

TEST(RoomFromJson, FailsOnStrictFieldsOfAnotherKind)
{
    // A capacity of 30.5 is refused, whereas a group's max_students of 12.7 is cut to 12.
    // Equipment that is no list also throws, while a student's subject_ids in that form gives an
    // empty list.
    for (const char *json : { R"({"capacity": "30"})", R"({"capacity": 30.5})", R"({"id": 7})",
             R"({"name": 7})", R"({"equipment": "projector"})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(Room::fromJson(row(json)), JsonReadError);
    }
}

TEST(PaymentCopy, ReplacesPaymentFieldsAndKeepsTheRest)
{
    const Payment p { .id = "p1",
        .studentId = "s1",
        .studentName = "N",
        .amount = 300,
        .paidAmount = 100,
        .method = PaymentMethod::cash,
        .status = PaymentStatus::partial,
        .month = "مارس",
        .dueDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
        .receiptNumber = "R-7",
        .monthYear = "2025-03" };
    const QDateTime paidAt(QDate(2025, 3, 10), QTime(12, 0));
    // Designated initializers must follow declaration order, and method precedes paidAmount here
    // but follows it in Payment, so copyWith takes a type of its own with its own field order.
    const Payment paid = p.copyWith({ .method = PaymentMethod::instaPay,
        .paidAmount = 300,
        .paidDate = paidAt,
        .status = PaymentStatus::paid });
    EXPECT_EQ(paid.paidAmount, 300.0);
    EXPECT_EQ(paid.method, PaymentMethod::instaPay);
    EXPECT_EQ(paid.status, PaymentStatus::paid);
    EXPECT_EQ(paid.paidDate, paidAt);
    // From here on the fields were not passed to copyWith and must carry over from p.
    EXPECT_EQ(paid.month, "مارس");
    EXPECT_EQ(paid.dueDate, p.dueDate);
    EXPECT_EQ(paid.receiptNumber, QString("R-7"));
    EXPECT_EQ(paid.monthYear, QString("2025-03"));
    EXPECT_EQ(paid.amount, 300.0);
    // Same id, student and month: the same payment, whatever was paid.
    EXPECT_EQ(paid, p);
}

TEST(AttendanceRecordBlank, IsAbsentTodayWithoutASlot)
{
    // The blank record is dated by the current time, so the clock must be fixed before it is
    // created.
    ScopedTestClock clock(clockStart);
    const AttendanceRecord r = AttendanceRecord::empty();
    EXPECT_EQ(r.status, AttendanceStatus::absent);
    EXPECT_EQ(r.date, clockStart);
    // Plain text fields are blank as empty strings, optional ones as unset values, so the two
    // groups are tested differently.
    EXPECT_TRUE(r.id.isEmpty() && r.studentId.isEmpty() && r.studentName.isEmpty());
    EXPECT_FALSE(r.sessionId || r.sessionName || r.notes || r.checkInTime || r.checkOutTime);

    const AttendanceRecord marked = r.copyWith({ .id = "a1", .status = AttendanceStatus::late });
    EXPECT_EQ(marked.id, "a1");
    EXPECT_EQ(marked.status, AttendanceStatus::late);
    // The date was not passed, so it stays that of the blank record.
    EXPECT_EQ(marked.date, clockStart);
    EXPECT_NE(marked, r);
}

TEST(ModelEquality, ComparesTheFieldsEachTypeNames)
{
    // Each block below changes a copy of a base value and states whether that field counts. Code
    // that uses == to detect changes will miss the fields shown as ignored.
    const QDateTime at(QDate(2025, 3, 4), QTime(10, 0));
    const Expense e { .id = "e1",
        .title = "كهرباء",
        .amount = 200,
        .category = ExpenseCategory::utilities,
        .date = at,
        .method = PaymentMethod::cash,
        .createdAt = at };
    Expense other = e;
    EXPECT_EQ(other, e);
    other.description = "فاتورة";
    EXPECT_NE(other, e);
    other = e;
    // The same instant held as UTC is another value.
    other.date = at.toUTC();
    // QDateTime's own == would call these equal, so Expense has to compare more than the instant.
    EXPECT_NE(other, e);

    const Subject subject { .id = "c1", .name = "رياضيات", .fee = 200, .studentCount = 3 };
    Subject feeChanged = subject;
    feeChanged.fee = 250;
    feeChanged.isActive = false;
    // Neither the fee nor the active flag counts, so a price change cannot be seen by comparing
    // subjects.
    EXPECT_EQ(feeChanged, subject);

    const DashboardStats stats { .studentCount = 10, .monthlyRevenue = 500, .nextSessionTime = "16:00" };
    DashboardStats moreRevenueToday = stats;
    moreRevenueToday.todayRevenue = 90;
    // Today's revenue is left out of the comparison, but the name of the next session, checked
    // next, is part of it.
    EXPECT_EQ(moreRevenueToday, stats);
    moreRevenueToday.nextSessionName = "فيزياء";
    EXPECT_NE(moreRevenueToday, stats);

    const AppNotification n { .id = "n1", .title = "T", .body = "B", .createdAt = at };
    AppNotification read = n;
    read.isRead = true;
    // Marking a notification as read leaves both equality and hash unchanged, so it remains the
    // same entry in a hashed container.
    EXPECT_EQ(read, n);
    EXPECT_EQ(qHash(read), qHash(n));

    const Room room { .id = "r1", .number = "1", .name = "A", .capacity = 10 };
    Room bigger = room;
    bigger.capacity = 40;
    EXPECT_EQ(bigger, room);
}

TEST(Enumerations, GiveTheirValuesNamesPositionsAndMessageTexts)
{
    // Values come in a fixed order and positions count from 0, so supplies at 4 is the fifth
    // category. Inserting or moving an enumerator before it shifts that number and fails here.
    EXPECT_EQ(enumValues<PaymentMethod>(),
        (QList<PaymentMethod> { PaymentMethod::cash, PaymentMethod::vodafoneCash, PaymentMethod::bankTransfer,
            PaymentMethod::instaPay }));
    EXPECT_EQ(enumName(PaymentMethod::vodafoneCash), "vodafoneCash");
    EXPECT_EQ(enumIndex(ExpenseCategory::supplies), 4);
    // This form puts the type name and a dot before the value name, while enumName gives the bare
    // name.
    EXPECT_EQ(enumText(AttendanceStatus::present), "AttendanceStatus.present");
    EXPECT_EQ(enumFromName<NotificationType>(u"alert"), NotificationType::alert);
    // The lookup is case-sensitive and reports an unknown name as no value instead of picking a
    // default; any fallback is up to the caller.
    EXPECT_FALSE(enumFromName<NotificationType>(u"Alert").has_value());
    EXPECT_EQ(enumValues<StudentStatus>().size(), 4);
    EXPECT_EQ(enumValues<RoomStatus>().last(), RoomStatus::maintenance);
    EXPECT_EQ(enumName(PaymentStatus::overdue), "overdue");
}
