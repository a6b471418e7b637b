/*
 * Checks how the mappers turn backend JSON rows into model objects and back. A row is written as
 * JSON text, parsed by row() and handed to a mapper; the other direction looks at the keys and
 * values written and, for attendance, timetable and expense rows, reads them in again to compare.
 * Tables of small rows settle which source wins when several are present, what replaces a missing
 * or odd value, and which shapes throw JsonReadError. Where the expected text depends on the
 * current time or the local zone, the test fixes them first.
 */
#include "shared/data/mappers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/utils/json_read.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/scoped_time_zone.h"

namespace {

QJsonObject row(const char *json)
{
    // Text that does not parse gives an empty object and no error, so a typing slip in a test's
    // JSON shows up as a row without fields.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// 1741105812345 ms since 1970.
const QDateTime clockStart(QDate(2025, 3, 4), QTime(16, 30, 12, 345), Qt::UTC);

} // namespace

TEST(StudentMapper, GathersSubjectIdsAndFillsStageGradeAndCreationTime)
{
    // The subject ids come from student_courses in order: course_id first, else the id of the
    // embedded course. An entry with neither, or one that is no object, is skipped, and the number
    // 7 becomes "7".
    const Student s
        = StudentMapper::fromSupabase(row(R"({"id": "s1", "full_name": "منى", "status": "accepted",
        "stage": "الصف الأول الثانوي", "enrolled_at": "2025-03-04T10:00:00Z",
        "student_courses": [{"course_id": "c1"}, {"courses": {"id": "c2"}}, {"enrolled": true}, "c3",
                            {"course_id": 7}]})"));
    EXPECT_EQ(s.id, "s1");
    EXPECT_EQ(s.name, "منى");
    EXPECT_EQ(s.status, StudentStatus::active);
    EXPECT_EQ(s.subjectIds, (QStringList { "c1", "c2", "7" }));
    EXPECT_EQ(s.stage, "الصف الأول الثانوي");
    // The row has no grade_level, so the stage fills both fields. In the next row it is the other
    // way round.
    EXPECT_EQ(s.gradeLevel, QString("الصف الأول الثانوي"));
    // Without created_at, the enrolment time serves as the creation time.
    EXPECT_EQ(s.createdAt, QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC));

    const Student graded = StudentMapper::fromSupabase(
        row(R"({"grade_level": "الصف الثالث الثانوي", "created_at": "2025-01-01", "enrolled_at": "2025-03-04",
                "subjectIds": ["c5", 6]})"));
    EXPECT_EQ(graded.stage, "الصف الثالث الثانوي");
    // created_at wins over enrolled_at, and a date without a time or zone is read as midnight
    // local time.
    EXPECT_EQ(graded.createdAt, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    // The plain subjectIds list is used here, where the row has no student_courses.
    EXPECT_EQ(graded.subjectIds, (QStringList { "c5", "6" }));

    const Student bare = StudentMapper::fromSupabase(row(R"({"id": "s2"})"));
    EXPECT_TRUE(bare.subjectIds.isEmpty());
    EXPECT_FALSE(bare.gradeLevel.has_value());
}

TEST(StudentMapper, FailsWhenSubjectListsAreNotLists)
{
    // An object or a text in place of a list throws instead of counting as no subjects. The third
    // row is a different case: wallet_balance must be a JSON number, and the text "5" is refused.
    for (const char *json : { R"({"student_courses": {"course_id": "c1"}})", R"({"subjectIds": "c1"})",
             R"({"wallet_balance": "5"})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(StudentMapper::fromSupabase(row(json)), JsonReadError);
    }
}

TEST(AttendanceMapperFromSupabase, MatchesTheStatusWithoutRegardToCase)
{
    // An unknown status such as "sick" and a missing one both read as present, so the mapper gives
    // no sign that the value was not understood.
    const struct
    {
        const char *json;
        AttendanceStatus status;
    } cases[] = {
        { R"({"status": "absent"})", AttendanceStatus::absent },
        { R"({"status": "ABSENT"})", AttendanceStatus::absent },
        { R"({"status": "Late"})", AttendanceStatus::late },
        { R"({"status": "excused"})", AttendanceStatus::excused },
        { R"({"status": "present"})", AttendanceStatus::present },
        { R"({"status": "sick"})", AttendanceStatus::present },
        { R"({})", AttendanceStatus::present },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(AttendanceMapper::fromSupabase(row(c.json)).status, c.status);
    }
}

TEST(AttendanceMapperFromSupabase, TakesNamesFromTheEmbeddedRelations)
{
    // The row has no date of its own, so the record takes the current time, which the test clock
    // holds still.
    ScopedTestClock clock(clockStart);
    const AttendanceRecord lesson = AttendanceMapper::fromSupabase(
        row(R"({"id": "a1", "student_id": "s1", "students": {"full_name": "منى"}, "lesson_id": "l1",
                "lessons": {"title": "الدرس 3"}, "check_in_time": "2025-03-04T16:00:00Z", "check_out_time": "?"})"));
    EXPECT_EQ(lesson.studentName, "منى");
    EXPECT_EQ(lesson.sessionId, QString("l1"));
    EXPECT_EQ(lesson.sessionName, QString("الدرس 3"));
    EXPECT_EQ(lesson.date, clockStart);
    EXPECT_EQ(lesson.checkInTime, QDateTime(QDate(2025, 3, 4), QTime(16, 0), Qt::UTC));
    // A time that cannot be read leaves the field empty and does not stop the row from being read.
    EXPECT_FALSE(lesson.checkOutTime.has_value());

    // The rows show the order of sources. For the id, schedule_id goes before group_id. For the
    // name, schedules goes before session_name, session_name before the lesson's title, and the
    // group's own name before that of its course. With none of them, both fields stay empty.
    const struct
    {
        const char *json;
        std::optional<QString> sessionId, sessionName;
    } cases[] = {
        { R"({"schedule_id": "sc1", "group_id": "g1", "schedules": {"name": "A"}, "session_name": "B"})",
            "sc1", "A" },
        { R"({"session_id": "se1", "session_name": "B", "lessons": {"title": "C"}})", "se1", "B" },
        { R"({"group_id": "g1", "groups": {"group_name": "D", "courses": {"name": "E"}}})", "g1", "D" },
        { R"({"group_id": "g1", "groups": {"courses": {"name": "E"}}})", "g1", "E" },
        { R"({"student_name": "منى"})", std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const AttendanceRecord r = AttendanceMapper::fromSupabase(row(c.json));
        EXPECT_EQ(r.sessionId, c.sessionId);
        EXPECT_EQ(r.sessionName, c.sessionName);
    }
    EXPECT_EQ(AttendanceMapper::fromSupabase(row(R"({"student_name": "منى"})")).studentName, "منى");
    // Text fields are not converted from numbers here: notes holding 5 throws.
    EXPECT_THROW(AttendanceMapper::fromSupabase(row(R"({"notes": 5})")), JsonReadError);
}

TEST(AttendanceMapperToSupabase, WritesTheRowStampedWithCentreAndTime)
{
    // In this notation the sign is reversed: "EET-2" is two hours ahead of UTC. Half past midnight
    // on 4 March is then still 3 March in UTC, so the offset in the written date keeps the local
    // day readable.
    ScopedTimeZone zone("EET-2");
    ScopedTestClock clock(clockStart);
    const AttendanceRecord r { .id = "a1",
        .studentId = "s1",
        .studentName = "منى",
        .date = QDateTime(QDate(2025, 3, 4), QTime(0, 30)),
        .status = AttendanceStatus::excused,
        .notes = "مريضة" };
    const JsonFields written = AttendanceMapper::toSupabase(r, "ce1");
    // The comparison covers the order of the keys as well as their names. The student's name is
    // not written; it belongs to the related student row.
    EXPECT_EQ(written.keys(),
        (QStringList { "id", "student_id", "session_id", "date", "status", "notes", "check_in_time",
            "check_out_time", "center_id", "updated_at" }));
    // A field without a value is still written, as null, so the key list is the same for a record
    // with or without a session.
    EXPECT_TRUE(written.value("session_id").isNull());
    EXPECT_EQ(written.value("date").toString(), "2025-03-04T00:30:00.000+02:00");
    EXPECT_EQ(written.value("status").toString(), "excused");
    EXPECT_TRUE(written.value("check_in_time").isNull());
    EXPECT_TRUE(written.value("check_out_time").isNull());
    EXPECT_EQ(written.value("center_id").toString(), "ce1");
    // The stamp is in UTC, marked by Z, while the record's own date carries the local offset.
    EXPECT_EQ(written.value("updated_at").toString(), "2025-03-04T16:30:12.345Z");

    const AttendanceRecord back = AttendanceMapper::fromSupabase(written);
    // The row has no student name, so the two records can be equal only because the comparison
    // leaves the name out. The notes get a check of their own.
    EXPECT_EQ(back, r);
    EXPECT_EQ(back.notes, r.notes);
}

TEST(PaymentMapper, LabelsTheInvoiceMonthAndKeysIt)
{
    // January 2026 fills in for whatever the invoice does not say, as the last two rows show.
    ScopedTestClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    // The name is looked up by the invoice's student id; "s2" is not in the table and gives an
    // empty name.
    const QHash<QString, QString> names { { "s1", "منى" } };
    // Label and key are worked out separately. Month 3 of 2025 gives the Arabic name of March and
    // "2025-03", padded to two digits. Month 13 has no name, so the label reads as unspecified
    // while the key keeps "2025-13". The text "3" is good enough for the key but not for the
    // label. Month 0 without a year takes the clock's year: "2026-00".
    const struct
    {
        const char *json;
        const char *label, *key, *studentId, *studentName;
    } cases[] = {
        { R"({"student_invoices": {"student_id": "s1", "month": 3, "year": 2025}})", "مارس", "2025-03", "s1",
            "منى" },
        { R"({"student_invoices": {"student_id": "s2", "month": 12.0, "year": 2024}})", "ديسمبر", "2024-12",
            "s2", "" },
        { R"({"student_invoices": {"student_id": "s1", "month": 13, "year": 2025}})", "غير محدد", "2025-13",
            "s1", "منى" },
        { R"({"student_invoices": {"month": "3", "year": "2025"}})", "غير محدد", "2025-03", "", "" },
        { R"({"student_invoices": {"month": 0}})", "غير محدد", "2026-00", "", "" },
        { R"({})", "يناير", "2026-01", "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const Payment p = PaymentMapper::fromInvoicePayment(row(c.json), names);
        EXPECT_EQ(p.month, QString::fromUtf8(c.label));
        EXPECT_EQ(p.monthYear, QString::fromUtf8(c.key));
        EXPECT_EQ(p.studentId, QString::fromUtf8(c.studentId));
        EXPECT_EQ(p.studentName, QString::fromUtf8(c.studentName));
    }
}

TEST(PaymentMapper, ReadsAmountMethodAndPaymentTime)
{
    const Payment p = PaymentMapper::fromInvoicePayment(
        row(R"({"id": "ip1", "amount": "150.5", "payment_method": "instaPay", "paid_at": "2025-03-04T12:00:00Z",
                "notes": "دفعة", "student_invoices": {"student_id": "s1", "month": 3, "year": 2025}})"),
        {});
    EXPECT_EQ(p.id, "ip1");
    // The amount may come as text. It fills both the amount due and the amount paid, as a row
    // stands for a payment already made.
    EXPECT_EQ(p.amount, 150.5);
    EXPECT_EQ(p.paidAmount, 150.5);
    EXPECT_EQ(p.method, PaymentMethod::instaPay);
    EXPECT_EQ(p.status, PaymentStatus::paid);
    EXPECT_EQ(p.paidDate, QDateTime(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC));
    // The row carries no due date, so the payment time is used for both.
    EXPECT_EQ(p.dueDate, p.paidDate);
    EXPECT_EQ(p.notes, QString("دفعة"));
    EXPECT_FALSE(p.receiptNumber.has_value());
    EXPECT_FALSE(p.isOverdue);

    // Method names must match exactly, case included: "vodafone_cash" and "BANKTRANSFER" both fall
    // back to cash. An amount that is no number, or is missing, counts as 0.
    const struct
    {
        const char *json;
        PaymentMethod method;
        double amount;
    } cases[] = {
        { R"({"payment_method": "vodafone_cash", "amount": 100})", PaymentMethod::cash, 100 },
        { R"({"payment_method": "vodafoneCash", "amount": "abc"})", PaymentMethod::vodafoneCash, 0 },
        { R"({"payment_method": "bankTransfer"})", PaymentMethod::bankTransfer, 0 },
        { R"({"payment_method": "BANKTRANSFER", "amount": 99.0})", PaymentMethod::cash, 99 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const Payment payment = PaymentMapper::fromInvoicePayment(row(c.json), {});
        EXPECT_EQ(payment.method, c.method);
        EXPECT_EQ(payment.amount, c.amount);
    }
    // A missing invoice is accepted, as the table in the test before shows, but one of the wrong
    // shape throws.
    EXPECT_THROW(PaymentMapper::fromInvoicePayment(row(R"({"student_invoices": [1]})"), {}), JsonReadError);
    EXPECT_THROW(PaymentMapper::fromInvoicePayment(row(R"({"notes": 1})"), {}), JsonReadError);
}

TEST(ScheduleMapperFromSupabase, ReadsTimetableRowsWithTheirRelations)
{
    // Reading a timetable row prints to the console, and the capture collects those lines.
    ConsoleCapture console;
    // Several fields have more than one source here, to show which wins: course_id over
    // subject_id, the embedded course, room and group over the flat names, and classrooms over
    // rooms.
    const ScheduleSession s
        = ScheduleMapper::fromSupabase(row(R"({"id": "sl1", "course_id": "c1", "subject_id": "c2",
        "courses": {"name": "فيزياء"}, "subject_name": "غيرها", "teacher_id": "t1", "teachers": {"full_name": "أ. أحمد"},
        "classroom_id": "r1", "classrooms": {"name": "قاعة 1"}, "rooms": {"name": "x"}, "room_name": "y",
        "day_of_week": "Friday", "start_time": "14:30:00", "end_time": "16:00:00", "status": "completed",
        "grade_level": "الصف الأول الثانوي", "group_id": "g1", "groups": {"group_name": "G1"}, "group_name": "G2"})"));
    EXPECT_EQ(s.id, "sl1");
    EXPECT_EQ(s.subjectId, "c1");
    EXPECT_EQ(s.subjectName, "فيزياء");
    EXPECT_EQ(s.teacherId, QString("t1"));
    EXPECT_EQ(s.teacherName, QString("أ. أحمد"));
    EXPECT_EQ(s.roomId, "r1");
    EXPECT_EQ(s.roomName, "قاعة 1");
    // Days are numbers from 0 to 6 in the model, with Friday as 6; the name is matched without
    // regard to case.
    EXPECT_EQ(s.dayOfWeek, 6);
    EXPECT_EQ(s.startTime, "14:30");
    EXPECT_EQ(s.endTime, "16:00");
    EXPECT_EQ(s.status, SessionStatus::completed);
    EXPECT_EQ(s.gradeLevel, QString("الصف الأول الثانوي"));
    EXPECT_EQ(s.groupId, QString("g1"));
    EXPECT_EQ(s.groupName, QString("G1"));

    // With the first choices gone, the next ones are used: the flat subject, teacher and group
    // names, and rooms, which still goes before room_name.
    const ScheduleSession bare
        = ScheduleMapper::fromSupabase(row(R"({"subject_name": "S", "rooms": {"name": "R"},
        "room_name": "y", "teacher_name": "T", "group_name": "G2", "day_of_week": "2", "start_time": "9:05"})"));
    EXPECT_EQ(bare.subjectName, "S");
    EXPECT_EQ(bare.roomName, "R");
    EXPECT_EQ(bare.teacherName, QString("T"));
    // A missing teacher id or grade reads as an empty text, while a missing group id reads as no
    // value. Code that tests has_value() will see the difference.
    EXPECT_EQ(bare.teacherId, QString(""));
    EXPECT_EQ(bare.groupName, QString("G2"));
    EXPECT_FALSE(bare.groupId.has_value());
    EXPECT_EQ(bare.gradeLevel, QString(""));
    EXPECT_EQ(bare.dayOfWeek, 2);
    EXPECT_EQ(bare.startTime, "9:05");
    EXPECT_EQ(bare.endTime, "");
    EXPECT_EQ(bare.status, SessionStatus::scheduled);
}

TEST(ScheduleMapperFromSupabase, CutsTimesAndReadsDaysAndStatuses)
{
    ConsoleCapture console;
    // A time keeps its first two parts between colons, so "7:5:0" becomes "7:5" without padding
    // and "1430" stays whole. A numeric day passes unchecked, even 11, whereas the text "8" is out
    // of range and gives 0. The status is case-sensitive: "Cancelled" reads as scheduled, like an
    // unknown or missing one.
    const struct
    {
        const char *json;
        const char *start;
        qint64 day;
        SessionStatus status;
    } cases[] = {
        { R"({"start_time": "14:30:00", "day_of_week": "friday", "status": "ongoing"})", "14:30", 6,
            SessionStatus::ongoing },
        { R"({"start_time": "1430", "day_of_week": 3, "status": "cancelled"})", "1430", 3,
            SessionStatus::cancelled },
        { R"({"start_time": "", "day_of_week": "6", "status": "Cancelled"})", "", 6,
            SessionStatus::scheduled },
        { R"({"start_time": "7:5:0", "day_of_week": 11, "status": "held"})", "7:5", 11,
            SessionStatus::scheduled },
        { R"({"day_of_week": "8"})", "", 0, SessionStatus::scheduled },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const ScheduleSession s = ScheduleMapper::fromSupabase(row(c.json));
        EXPECT_EQ(s.startTime, QString::fromUtf8(c.start));
        EXPECT_EQ(s.dayOfWeek, c.day);
        EXPECT_EQ(s.status, c.status);
    }
}

TEST(ScheduleMapperFromSupabase, PrintsHowTheStatusWasRead)
{
    ConsoleCapture console;
    ScheduleMapper::fromSupabase(row(R"({"id": "sl1"})"));
    ScheduleMapper::fromSupabase(row(R"({"id": "sl2", "status": "cancelled"})"));
    // Four lines per row, in this order. For a missing status the raw line says null while the
    // next one shows the default that was put in its place, so the output tells a default from a
    // stored value.
    EXPECT_EQ(console.lines(),
        (QStringList {
            "🔍 [ScheduleMapper] Parsing session sl1",
            "   -> Raw status from DB: null",
            "   -> Status string to parse: scheduled",
            "   -> Parsed SessionStatus enum: SessionStatus.scheduled",
            "🔍 [ScheduleMapper] Parsing session sl2",
            "   -> Raw status from DB: cancelled",
            "   -> Status string to parse: cancelled",
            "   -> Parsed SessionStatus enum: SessionStatus.cancelled",
        }));
}

TEST(ScheduleMapperToSupabase, WritesTheBackendRowWithoutAnId)
{
    ConsoleCapture console;
    const ScheduleSession s { .id = "sl1",
        .subjectId = "c1",
        .subjectName = "S",
        .teacherId = "t1",
        .roomId = "r1",
        .dayOfWeek = 6,
        .startTime = "14:30",
        .endTime = "16:00",
        .status = SessionStatus::ongoing,
        .gradeLevel = "الصف الأول الثانوي",
        .groupId = "g1" };
    const JsonFields written = ScheduleMapper::toSupabase(s, "ce1");
    // Neither the session's id nor its subject name is written, although both are set above; the
    // subject goes out as course_id alone.
    EXPECT_EQ(written.keys(),
        (QStringList { "course_id", "teacher_id", "classroom_id", "day_of_week", "start_time", "end_time",
            "center_id", "grade_level", "status", "group_id" }));
    EXPECT_EQ(written.value("day_of_week").toString(), "friday");
    EXPECT_EQ(written.value("teacher_id").toString(), "t1");
    EXPECT_EQ(written.value("classroom_id").toString(), "r1");
    EXPECT_EQ(written.value("center_id").toString(), "ce1");
    EXPECT_EQ(written.value("status").toString(), "ongoing");
    EXPECT_EQ(written.value("group_id").toString(), "g1");

    // The copy takes the edge values: a day past the end, empty texts and missing optionals.
    ScheduleSession loose = s;
    loose.dayOfWeek = 7;
    loose.teacherId = "";
    loose.roomId = "";
    loose.gradeLevel.reset();
    loose.groupId.reset();
    const JsonFields looseRow = ScheduleMapper::toSupabase(loose, "ce1");
    // Day 7, one past the last, is still written as a day name and does not fail.
    EXPECT_EQ(looseRow.value("day_of_week").toString(), "saturday");
    EXPECT_TRUE(looseRow.value("teacher_id").isNull());
    EXPECT_TRUE(looseRow.value("classroom_id").isNull());
    EXPECT_TRUE(looseRow.value("grade_level").isNull());
    // A missing group leaves the key out altogether, unlike the grade, the teacher and the room,
    // which are written as null.
    EXPECT_FALSE(looseRow.contains("group_id"));
    loose.teacherId.reset();
    EXPECT_TRUE(ScheduleMapper::toSupabase(loose, "ce1").value("teacher_id").isNull());

    // Each day number must survive the way to a name and back, so the tables of the two directions
    // have to agree.
    for (qint64 day = 0; day < 7; ++day) {
        ScheduleSession onDay = s;
        onDay.dayOfWeek = day;
        EXPECT_EQ(ScheduleMapper::fromSupabase(ScheduleMapper::toSupabase(onDay, "ce1")).dayOfWeek, day);
    }
}

TEST(SubjectMapper, ReadsCourseRows)
{
    // The fee may be text and 3.0 counts as the whole number 3. The row's is_active of false does
    // not reach the subject, which stays active.
    const Subject s = SubjectMapper::fromSupabase(row(R"({"id": "c1", "name": "رياضيات", "description": "جبر",
        "monthly_fee": "200", "student_count": 3.0, "grade_level": "الصف الأول الثانوي", "teachers": [], "is_active": false})"));
    EXPECT_EQ(s.id, "c1");
    EXPECT_EQ(s.name, "رياضيات");
    EXPECT_EQ(s.description, QString("جبر"));
    EXPECT_EQ(s.fee, 200.0);
    EXPECT_TRUE(s.isActive);
    EXPECT_EQ(s.studentCount, 3);
    EXPECT_EQ(s.gradeLevel, QString("الصف الأول الثانوي"));
    // fee goes before monthly_fee; with neither, the fee is 0.
    EXPECT_EQ(SubjectMapper::fromSupabase(row(R"({"fee": 150, "monthly_fee": 200})")).fee, 150.0);
    EXPECT_EQ(SubjectMapper::fromSupabase(row(R"({})")).fee, 0.0);
    // The student count is stricter than the fee: a text or a fraction throws.
    for (const char *json :
        { R"({"student_count": "3"})", R"({"student_count": 2.5})", R"({"description": 5})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(SubjectMapper::fromSupabase(row(json)), JsonReadError);
    }
}

TEST(SubjectMapper, GivesANewCourseACodeAndLeavesAnExistingOnesCodeAlone)
{
    ScopedTestClock clock(clockStart);
    // The spaces around the name do not count towards the code, which still starts with MAT.
    const Subject s { .id = "c1", .name = "  math 1  ", .description = "جبر", .fee = 200 };
    const JsonFields created = SubjectMapper::toSupabase(s, "ce1", SubjectMapper::Write::create);
    EXPECT_EQ(created.keys(),
        (QStringList { "id", "name", "code", "description", "fee", "center_id", "updated_at" }));
    // The code joins up to three characters of the name, in capitals, to the last five digits of
    // the clock's milliseconds: 1741105812345 ends in 12345.
    EXPECT_EQ(created.value("code").toString(), "MAT-12345");
    EXPECT_EQ(created.value("fee").toDouble(), 200.0);
    EXPECT_EQ(created.value("center_id").toString(), "ce1");
    EXPECT_EQ(created.value("updated_at").toString(), "2025-03-04T16:30:12.345Z");

    // Characters other than unaccented Latin letters and digits give nothing to the code, so "é1b"
    // leaves "1B" and an Arabic or empty name leaves just the dash and the digits.
    const struct
    {
        const char *name, *code;
    } codes[]
        = { { "Math 101", "MAT-12345" }, { "علوم", "-12345" }, { "é1b", "1B-12345" }, { "", "-12345" } };
    for (const auto &c : codes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SubjectMapper::toSupabase(
                      Subject { .name = QString::fromUtf8(c.name) }, "ce1", SubjectMapper::Write::create)
                      .value("code")
                      .toString(),
            QString::fromUtf8(c.code));
    }

    // An update has no code key at all. Sending a fresh one would change the code each time the
    // course is saved, because it depends on the clock.
    const JsonFields updated = SubjectMapper::toSupabase(s, "ce1", SubjectMapper::Write::update);
    EXPECT_EQ(
        updated.keys(), (QStringList { "id", "name", "description", "fee", "center_id", "updated_at" }));
    EXPECT_TRUE(SubjectMapper::toSupabase(Subject { .id = "c2" }, "ce1", SubjectMapper::Write::update)
                    .value("description")
                    .isNull());
}

TEST(RoomMapper, ReadsRoomsRowsLeniently)
{
    // The room number comes from room_number, then code, then number. The capacity may be text or
    // 30.0, but "thirty" and 30.5 give 0. A status that is present but not known, including
    // "Occupied" with a capital, reads as maintenance; a missing one reads as available.
    const struct
    {
        const char *json;
        const char *number;
        qint64 capacity;
        RoomStatus status;
    } cases[] = {
        { R"({"room_number": "12", "code": "C", "number": "N", "capacity": 30, "status": "occupied"})", "12",
            30, RoomStatus::occupied },
        { R"({"code": "C", "number": "N", "capacity": "30", "status": "available"})", "C", 30,
            RoomStatus::available },
        { R"({"number": 7, "capacity": 30.0, "status": "out of service"})", "7", 30,
            RoomStatus::maintenance },
        { R"({"capacity": "thirty", "status": "Occupied"})", "", 0, RoomStatus::maintenance },
        { R"({"capacity": 30.5})", "", 0, RoomStatus::available },
        { R"({})", "", 0, RoomStatus::available },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const Room r = RoomMapper::fromSupabase(row(c.json));
        EXPECT_EQ(r.number, QString::fromUtf8(c.number));
        EXPECT_EQ(r.capacity, c.capacity);
        EXPECT_EQ(r.status, c.status);
    }
    EXPECT_EQ(RoomMapper::fromSupabase(row(R"({"equipment": ["board", 2]})")).equipment,
        (QStringList { "board", "2" }));
    // Equipment that is not a list is ignored, where a student's subject list of the wrong shape
    // throws.
    EXPECT_TRUE(RoomMapper::fromSupabase(row(R"({"equipment": "board"})")).equipment.isEmpty());
    EXPECT_EQ(RoomMapper::fromSupabase(row(R"({"id": 5, "name": 6})")).name, "6");
}

TEST(ExpenseMapperToSupabase, WritesTheCategoryClassAndTheTitleWithItsDescription)
{
    // Two hours ahead of UTC, half past midnight on 4 March is 22:30 on 3 March in UTC. The
    // expected date below holds only if the local day is written.
    ScopedTimeZone zone("EET-2");
    const Expense e { .id = "e1",
        .title = "كهرباء",
        .amount = 350.5,
        .category = ExpenseCategory::utilities,
        .date = QDateTime(QDate(2025, 3, 4), QTime(0, 30)),
        .description = "فاتورة مارس",
        .createdAt = QDateTime(QDate(2025, 3, 4), QTime(0, 30)) };
    const JsonFields written = ExpenseMapper::toSupabase(e, "ce1");
    EXPECT_EQ(written.keys(),
        (QStringList { "id", "expense_type", "amount", "category", "date", "description", "center_id" }));
    EXPECT_EQ(written.value("id").toString(), "e1")
        << "the backend keeps the client's id, so a repeat is refused";
    // expense_type holds the broad class worked out from the category. The title therefore has no
    // column of its own and goes in front of the description, joined by " - ".
    EXPECT_EQ(written.value("expense_type").toString(), "fixed");
    EXPECT_EQ(written.value("amount").toDouble(), 350.5);
    EXPECT_EQ(written.value("category").toString(), "utilities");
    EXPECT_EQ(written.value("date").toString(), "2025-03-04");
    EXPECT_EQ(written.value("description").toString(), "كهرباء - فاتورة مارس");
    EXPECT_EQ(written.value("center_id").toString(), "ce1");

    // An empty and a missing description give the same text: the title without a trailing
    // separator.
    Expense plain = e;
    plain.description = "";
    EXPECT_EQ(ExpenseMapper::toSupabase(plain, "ce1").value("description").toString(), "كهرباء");
    plain.description.reset();
    EXPECT_EQ(ExpenseMapper::toSupabase(plain, "ce1").value("description").toString(), "كهرباء");

    // The six categories fall into four classes, so the class alone cannot give the category back;
    // that has its own key.
    const struct
    {
        ExpenseCategory category;
        const char *expenseClass;
    } classes[] = {
        { ExpenseCategory::rent, "fixed" },
        { ExpenseCategory::utilities, "fixed" },
        { ExpenseCategory::maintenance, "fixed" },
        { ExpenseCategory::salary, "administrative" },
        { ExpenseCategory::supplies, "educational" },
        { ExpenseCategory::other, "other" },
    };
    for (const auto &c : classes) {
        SCOPED_TRACE(c.expenseClass);
        Expense categorised = e;
        categorised.category = c.category;
        EXPECT_EQ(ExpenseMapper::toSupabase(categorised, "ce1").value("expense_type").toString(),
            QString::fromUtf8(c.expenseClass));
    }
}

TEST(ExpenseMapperFromSupabase, ReadsBackTheTitleAndDescriptionItWrote)
{
    ScopedTestClock clock(clockStart);
    // Midnight, because the row stores the day without a time, and any other hour would be lost on
    // the way back.
    const QDateTime day(QDate(2025, 3, 4), QTime(0, 0));
    // Title and description are parted at the first separator, so the third description keeps its
    // own " - ". The same rule means a title holding " - " would not come back whole.
    const struct
    {
        const char *name;
        const char *title;
        std::optional<QString> description;
        ExpenseCategory category;
    } cases[] = {
        { "with a description", "كهرباء", "فاتورة مارس", ExpenseCategory::utilities },
        { "without a description", "رواتب", std::nullopt, ExpenseCategory::salary },
        { "a description holding the separator", "صيانة", "تكييف - القاعة 2", ExpenseCategory::maintenance },
        { "a title that is itself a class word", "other", "نثريات", ExpenseCategory::other },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Expense e { .id = "e1",
            .title = QString::fromUtf8(c.title),
            .amount = 100,
            .category = c.category,
            .date = day,
            .description = c.description,
            .createdAt = day };
        QJsonObject stored = ExpenseMapper::toSupabase(e, "ce1");
        stored.insert("id", "e1");
        // The mapper does not write a creation time. This adds the one a stored row would have,
        // and it reads as the same local midnight as day.
        stored.insert("created_at", "2025-03-04");
        const Expense back = ExpenseMapper::fromSupabase(stored);
        EXPECT_EQ(back.title, e.title);
        EXPECT_EQ(back.description, e.description);
        EXPECT_EQ(back, e);
        // Written again, the row does not grow.
        EXPECT_EQ(ExpenseMapper::toSupabase(back, "ce1").value("description"), stored.value("description"));
    }
}

TEST(ExpenseMapperFromSupabase, ReadsOtherRowsAsTheyCome)
{
    ScopedTestClock clock(clockStart);
    // Here expense_type is not one of the class words, so it is the title itself and the
    // description stays whole, separator included. The category is matched without regard to case.
    const Expense titled = ExpenseMapper::fromSupabase(row(R"({"id": "e2", "expense_type": "إيجار",
        "description": "مارس - أبريل", "amount": "5000", "category": "RENT", "date": "2025-03-01"})"));
    EXPECT_EQ(titled.title, "إيجار");
    EXPECT_EQ(titled.description, QString("مارس - أبريل"));
    EXPECT_EQ(titled.amount, 5000.0);
    EXPECT_EQ(titled.category, ExpenseCategory::rent);
    EXPECT_EQ(titled.date, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(titled.method, PaymentMethod::cash);
    // The row has no created_at, so the clock's time is used; the next row lacks a date too and
    // gets the same.
    EXPECT_EQ(titled.createdAt, clockStart);

    const Expense classOnly
        = ExpenseMapper::fromSupabase(row(R"({"expense_type": "fixed", "category": "food"})"));
    // With a class word and no description to take a title from, the class word itself becomes the
    // title.
    EXPECT_EQ(classOnly.title, "fixed");
    EXPECT_FALSE(classOnly.description.has_value());
    // A category that is not known reads as other and does not throw.
    EXPECT_EQ(classOnly.category, ExpenseCategory::other);
    EXPECT_EQ(classOnly.date, clockStart);
    EXPECT_EQ(classOnly.amount, 0.0);

    EXPECT_THROW(ExpenseMapper::fromSupabase(row(R"({"description": 5})")), JsonReadError);
}
