/*
 * Exercises the typed table layer over a real database file, using subjects, students, payments
 * and the student-subject links. Companions carry values in, with each member absent, null or set,
 * and typed rows come back through select, selectOne, forEach or readRow. Where the stored form
 * matters, a test reads it with storedRow or writes it with raw SQL, so that a conversion error
 * cannot cancel itself out on the way back. Each test fills its own tables first, and later steps
 * often count on the rows that earlier ones left.
 */
#include "core/database/table.h"

#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/database/database_test_fixture.h"
#include "support/scoped_time_zone.h"

namespace {

// The description, active flag and sync mark stay absent, so tests that use this row also see the
// column defaults.
SubjectsCompanion subject(const QString &id, const QString &name, double fee)
{
    SubjectsCompanion row;
    row.id = id;
    row.centerId = "c1";
    row.name = name;
    row.monthlyFee = fee;
    return row;
}

// Only studentId varies besides the key; whether that student exists is up to the test, and the
// insert does not ask.
PaymentsCompanion payment(const QString &id, const QString &studentId)
{
    PaymentsCompanion row;
    row.id = id;
    row.centerId = "c1";
    row.studentId = studentId;
    row.amount = 150.0;
    row.type = "cash";
    return row;
}

} // namespace

TEST_F(DatabaseTest, SelectsRowsByConditionAndOrder)
{
    db.subjects().insert(subject("s1", "Physics", 300));
    db.subjects().insert(subject("s2", "Arabic", 200));
    db.subjects().insert(subject("s3", "Math", 250));
    SubjectsCompanion otherCenter = subject("s4", "Biology", 100);
    otherCenter.centerId = "c2";
    db.subjects().insert(otherCenter);

    // Physics at 300, Math at 250 and Arabic at 200 come back in that order, which is neither the
    // insertion order nor the order of names. Biology belongs to c2 and is filtered out.
    const QList<SubjectData> rows
        = db.subjects().select(Subjects::centerId.equals("c1"), { Subjects::monthlyFee.descending() });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).name, "Physics");
    EXPECT_EQ(rows.at(1).name, "Math");
    EXPECT_EQ(rows.at(2).name, "Arabic");

    // The comparison is strict: Math at exactly 250 is left out, Biology at 100 fails on its
    // centre, and only Arabic at 200 remains.
    EXPECT_EQ(
        db.subjects().select(Subjects::monthlyFee.isLessThan(250) && Subjects::centerId.equals("c1")).size(),
        1);
    EXPECT_EQ(db.subjects().select(Subjects::id.isIn({ "s1", "s4" })).size(), 2);
    // An empty list matches no row; it neither fails as SQL nor drops the condition and returns
    // everything.
    EXPECT_EQ(db.subjects().select(Subjects::id.isIn({})).size(), 0);
    // The negation covers only the first term: s4 matches as the one row outside c1, and s2
    // matches by its id.
    EXPECT_EQ(db.subjects().select(!Subjects::centerId.equals("c1") || Subjects::id.equals("s2")).size(), 2);
    // No subject here was given a description, and the unset column is stored as null.
    EXPECT_EQ(db.subjects().select(Subjects::description.isNull()).size(), 4);
    EXPECT_EQ(db.subjects().count(Subjects::centerId.equals("c1")), 3);
    EXPECT_EQ(db.subjects().count(), 4);
}

TEST_F(DatabaseTest, HandsEachMatchingRowToAReaderAsSelectListsThem)
{
    for (const auto &[id, centre] : { std::pair("s1", "c1"), std::pair("s2", "c2"), std::pair("s3", "c1") }) {
        SubjectsCompanion row = subject(id, QStringLiteral("Subject %1").arg(id), 100);
        row.centerId = centre;
        // s3 gets an explicit null and the others a text, so the rows handed over include both
        // forms of a nullable column.
        row.description = id == QStringLiteral("s3") ? Field<QString>(std::nullopt) : Field<QString>("notes");
        db.subjects().insert(row);
    }
    QList<SubjectData> handed;
    // Each row arrives as an rvalue, so the reader may move it into its own list instead of
    // copying it.
    db.subjects().forEach(
        Subjects::centerId.equals("c1"), [&](SubjectData &&row) { handed.append(std::move(row)); });
    EXPECT_EQ(handed, db.subjects().select(Subjects::centerId.equals("c1")));
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed.at(1).description, std::nullopt);

    // A reader that stops part way leaves the table readable from its first row.
    int seen = 0;
    // The empty condition matches all three rows. Throwing on the second leaves one row unread, so
    // the query is cut off part way, and the reader's own exception type must come through
    // forEach.
    EXPECT_THROW(db.subjects().forEach({},
                     [&](SubjectData &&) {
                         if (++seen == 2)
                             throw std::runtime_error("stopped");
                     }),
        std::runtime_error);
    EXPECT_EQ(db.subjects().select().size(), 3);
}

TEST_F(DatabaseTest, SelectsExactlyOneRowOrOneOrNone)
{
    db.subjects().insert(subject("s1", "Physics", 300));
    db.subjects().insert(subject("s2", "Arabic", 200));

    EXPECT_EQ(db.subjects().selectOne(Subjects::id.equals("s2")).name, "Arabic");
    EXPECT_THROW(db.subjects().selectOne(Subjects::id.equals("missing")), DatabaseException);
    // Both subjects are in c1, and selectOne refuses to pick one of them; several matches are as
    // much an error as none.
    EXPECT_THROW(db.subjects().selectOne(Subjects::centerId.equals("c1")), DatabaseException);

    EXPECT_EQ(db.subjects().selectOneOrNone(Subjects::id.equals("missing")), std::nullopt);
    EXPECT_EQ(db.subjects().selectOneOrNone(Subjects::id.equals("s1"))->name, "Physics");
    // Only the case of no match turns into an empty result here. Two matches still throw.
    EXPECT_THROW(db.subjects().selectOneOrNone(Subjects::centerId.equals("c1")), DatabaseException);
}

TEST_F(DatabaseTest, InsertModesMeetAnExistingKeyDifferently)
{
    StudentsCompanion first = minimalStudent("st1");
    // Neither member is set by the later writes, which makes them the witnesses for what each
    // insert mode keeps or resets.
    first.address = "12 Nile St";
    first.email = "mona@example.com";
    db.students().insert(first);

    EXPECT_THROW(db.students().insert(minimalStudent("st1")), DatabaseException)
        << "a plain insert fails on the key";

    // Insert-or-update writes exactly the members that are set; the others keep their values.
    StudentsCompanion rename;
    // All the required members are set although the row exists already, because insert-or-update
    // checks its companion as an insert does before any SQL runs.
    rename.id = "st1";
    rename.centerId = "c1";
    rename.name = "Mona Ali";
    rename.phone = "01000000000";
    rename.stage = "grade 2";
    rename.status = "active";
    db.students().insertOrUpdate(rename);
    StudentData updated = db.students().selectOne(Students::id.equals("st1"));
    EXPECT_EQ(updated.name, "Mona Ali");
    EXPECT_EQ(updated.stage, "grade 2");
    EXPECT_EQ(updated.address, "12 Nile St");
    EXPECT_EQ(updated.email, "mona@example.com");

    // Insert-or-replace replaces the whole row: what it leaves out takes its default.
    db.students().insertOrReplace(rename);
    // The same companion that kept the address and email a moment ago now loses them: the address
    // falls to its default of empty text and the email to null.
    StudentData replaced = db.students().selectOne(Students::id.equals("st1"));
    EXPECT_EQ(replaced.name, "Mona Ali");
    EXPECT_EQ(replaced.address, "");
    EXPECT_EQ(replaced.email, std::nullopt);
    EXPECT_EQ(db.students().count(), 1);

    // Insert-or-update of a new key is a plain insert with the defaults.
    db.students().insertOrUpdate(minimalStudent("st2"));
    EXPECT_EQ(db.students().selectOne(Students::id.equals("st2")).address, "");

    // A write of the key alone meets the existing row as one row changed, and it stays one row.
    StudentSubjectsCompanion takes;
    takes.studentId = "st1";
    takes.subjectId = "math";
    db.studentSubjects().insertOrUpdate(takes);
    // The statement is built and then executed by hand because execute returns the number of rows
    // changed, which is what this check needs. The companion has no member outside the key, so
    // there is no other value to update.
    const SqlCommand again = db.studentSubjects().insertCommand(takes, InsertMode::InsertOrUpdate);
    EXPECT_EQ(db.execute(again.sql, again.arguments), 1);
    EXPECT_EQ(db.studentSubjects().count(), 1);
}

TEST_F(DatabaseTest, UpdatesAndDeletesTheMatchingRowsOnly)
{
    db.payments().insert(payment("p1", "st1"));
    db.payments().insert(payment("p2", "st1"));
    db.payments().insert(payment("p3", "st2"));

    PaymentsCompanion synced;
    synced.isSynced = true;
    // p1 and p2 belong to st1, so two rows change and p3 stays unsynced, as the next count
    // confirms.
    EXPECT_EQ(db.payments().update(synced, Payments::studentId.equals("st1")), 2);
    EXPECT_EQ(db.payments().count(Payments::isSynced.equals(true)), 2);
    EXPECT_EQ(db.payments().selectOne(Payments::id.equals("p1")).amount, 150.0) << "unset members stay";
    // p1 does match the condition, but a companion with nothing set has no column to write, so the
    // result is 0 and not an error.
    EXPECT_EQ(db.payments().update(PaymentsCompanion {}, Payments::id.equals("p1")), 0)
        << "nothing set, nothing written";

    EXPECT_EQ(db.payments().deleteWhere(Payments::id.equals("p2")), 1);
    // Deleting a row that is already gone reports 0 and does not throw.
    EXPECT_EQ(db.payments().deleteWhere(Payments::id.equals("p2")), 0);
    EXPECT_EQ(db.payments().count(), 2);
    EXPECT_EQ(db.payments().deleteAll(), 2);
    EXPECT_EQ(db.payments().count(), 0);
}

TEST_F(DatabaseTest, RefusesAPartialRowBeforeAnySqlNamingEveryFailingMember)
{
    db.students().insert(minimalStudent("st1"));
    // A snapshot in stored form, compared at the end to show that neither the refused writes nor
    // the one accepted update altered st1.
    const QMap<QString, SqlValue> before = storedRow("students", "id", "st1");

    StudentsCompanion incomplete = minimalStudent("st2");
    // Covers both ways a required member can fail: name and stage are absent, while phone is
    // present but null.
    incomplete.name = Field<QString>::absent();
    incomplete.stage = Field<QString>::absent();
    incomplete.phone = std::nullopt;
    try {
        db.students().insert(incomplete);
        FAIL() << "the insert was not refused";
    } catch (const InvalidDataException &error) {
        // The problems follow the order of the columns, not that of the assignments above, so
        // phone stands before stage. All of them are collected before the exception is thrown.
        EXPECT_EQ(error.problems(),
            (QStringList {
                "name is required but absent", "phone cannot be null", "stage is required but absent" }));
        EXPECT_TRUE(QString(error.what()).contains("\"students\""));
    }
    // The other two insert modes refuse the same companion, so a partial row cannot slip in as an
    // update or a replacement.
    EXPECT_THROW(db.students().insertOrUpdate(incomplete), InvalidDataException);
    EXPECT_THROW(db.students().insertOrReplace(incomplete), InvalidDataException);

    // An update may leave members out, but never sets a NOT NULL column to null.
    StudentsCompanion clearStatus;
    clearStatus.status = std::nullopt;
    EXPECT_THROW(db.students().update(clearStatus, Students::id.equals("st1")), InvalidDataException);
    StudentsCompanion clearEmail;
    clearEmail.email = std::nullopt;
    // The email was null already. The row still counts as changed, yet its contents stay equal to
    // the snapshot taken at the start.
    EXPECT_EQ(db.students().update(clearEmail, Students::id.equals("st1")), 1)
        << "a NULL column may be cleared";

    EXPECT_EQ(db.students().count(), 1);
    EXPECT_EQ(storedRow("students", "id", "st1"), before);
}

TEST_F(DatabaseTest, StoresDatesAsWholeSecondsAndReadsThemBackAsLocalTime)
{
    // The 987 milliseconds are there to be lost: the column holds whole seconds, so 14:05:09.987
    // reads back as 14:05:09.
    const QDateTime written(QDate(2026, 3, 1), QTime(14, 5, 9, 987), Qt::UTC);
    StudentsCompanion student = minimalStudent("st1");
    student.lastAttendance = written;
    // Exactly one day earlier, which crosses the month boundary to 28 February 2026.
    student.createdAt = written.addSecs(-86400);
    db.students().insert(student);

    EXPECT_EQ(storedRow("students", "id", "st1").value("last_attendance"),
        SqlValue(qint64(written.toSecsSinceEpoch())));
    const StudentData read = db.students().selectOne(Students::id.equals("st1"));
    ASSERT_TRUE(read.lastAttendance);
    // The date went in as UTC but comes out as local time. The checks after this one convert to
    // UTC so that they hold in whatever zone the tests run.
    EXPECT_EQ(read.lastAttendance->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read.lastAttendance->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9), Qt::UTC));
    EXPECT_EQ(read.createdAt.toUTC(), QDateTime(QDate(2026, 2, 28), QTime(14, 5, 9), Qt::UTC));

    // Conditions compare in the same stored form.
    EXPECT_EQ(db.students().count(Students::lastAttendance.isGreaterOrEqual(written.addMSecs(-987))), 1);
    // The bound loses its 987 milliseconds as the stored date did, so both stand at 14:05:09:
    // equal, and therefore not greater.
    EXPECT_EQ(db.students().count(Students::lastAttendance.isGreaterThan(written)), 0);
}

// A reader of many rows may take their dates as the instants they are: the same instants as the
// local read, in UTC, with a null date still null.
TEST_F(DatabaseTest, AReaderMayTakeTheDatesAsInstants)
{
    // In this zone notation the sign is reversed: EET-2 is two hours ahead of UTC. Fixing the zone
    // makes the UTC values expected below exact.
    ScopedTimeZone zone("EET-2");
    StudentsCompanion late = minimalStudent("st1");
    // A QDateTime built without a time spec is local time, so this is half past midnight in the
    // zone set above.
    late.createdAt = QDateTime(QDate(2026, 3, 1), QTime(0, 30));
    late.lastAttendance = QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59));
    db.students().insert(late);
    StudentsCompanion never = minimalStudent("st2");
    never.createdAt = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
    db.students().insert(never);

    QList<StudentData> instants;
    db.students().forEach(
        {}, [&](StudentData &&row) { instants.append(std::move(row)); }, DateForm::instant);
    // The same rows in the default form, read while the same zone is in force.
    const QList<StudentData> local = db.students().select();
    ASSERT_EQ(instants.size(), 2);
    ASSERT_EQ(local.size(), 2);
    // Rows are paired by position, so this also relies on both reads returning them in the same
    // order.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(instants[i].createdAt.timeSpec(), Qt::UTC);
        EXPECT_EQ(local[i].createdAt.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(instants[i].createdAt.toSecsSinceEpoch(), local[i].createdAt.toSecsSinceEpoch());
        // The time specs differ, yet the rows are equal, because QDateTime compares the moment and
        // not the way it is expressed.
        EXPECT_EQ(instants[i], local[i]) << "rows compare their dates as instants";
    }
    // Just after local midnight is the evening before in UTC; shown, it is the local day again.
    EXPECT_EQ(instants[0].createdAt, QDateTime(QDate(2026, 2, 28), QTime(22, 30), Qt::UTC));
    EXPECT_EQ(instants[0].createdAt.toLocalTime().date(), QDate(2026, 3, 1));
    ASSERT_TRUE(instants[0].lastAttendance);
    // 23:59:59 at two hours ahead is 21:59:59 in UTC, on the same day this time.
    EXPECT_EQ(*instants[0].lastAttendance, QDateTime(QDate(2026, 2, 28), QTime(21, 59, 59), Qt::UTC));
    EXPECT_EQ(instants[1].lastAttendance, std::nullopt);
}

// A local date is stored in the zone in force when it is written, even after another zone was.
TEST_F(DatabaseTest, StoresALocalDateInTheZoneInForceWhenWritten)
{
    // Built once, before any zone is set, and reused for every case. An offset remembered from one
    // zone would give a wrong instant in the next.
    const QDateTime localNoon(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime);
    const qint64 utcNoon = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    // The third case returns to the first zone after another was in force. Its noon is the same
    // instant as that of st1, so two rows match, while the noon of st2 lies seven hours later.
    const struct
    {
        const char *id;
        const char *zone;
        // Added to noon UTC: -2 gives 10:00 UTC for EET-2, and 5 gives 17:00 UTC for EST5.
        int hoursBehindUtc;
        int matchingNoon; // rows written at local noon in this zone
    } cases[] = { { "st1", "EET-2", -2, 1 }, { "st2", "EST5", 5, 1 }, { "st3", "EET-2", -2, 2 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone has to be in place before the insert and stay for the checks, since writing,
        // reading and comparing all resolve local noon through it.
        ScopedTimeZone zone(c.zone);
        StudentsCompanion student = minimalStudent(c.id);
        student.lastAttendance = localNoon;
        db.students().insert(student);

        EXPECT_EQ(storedRow("students", "id", c.id).value("last_attendance"),
            SqlValue(utcNoon + c.hoursBehindUtc * 3600));
        EXPECT_EQ(db.students().selectOne(Students::id.equals(c.id)).lastAttendance, localNoon);
        EXPECT_EQ(db.students().count(Students::lastAttendance.equals(localNoon)), c.matchingNoon)
            << "a condition compares in the zone in force too";
    }
}

TEST_F(DatabaseTest, BooleanColumnsHoldOnlyZeroOrOne)
{
    SubjectsCompanion inactive = subject("s1", "Physics", 0);
    inactive.isActive = false;
    db.subjects().insert(inactive);
    db.subjects().insert(subject("s2", "Math", 0));
    EXPECT_EQ(storedRow("subjects", "id", "s1").value("is_active"), SqlValue(0));
    // s2 never set the flag, so the stored 1 is the column's default.
    EXPECT_EQ(storedRow("subjects", "id", "s2").value("is_active"), SqlValue(1));
    EXPECT_FALSE(db.subjects().selectOne(Subjects::id.equals("s1")).isActive);
    EXPECT_TRUE(db.subjects().selectOne(Subjects::id.equals("s2")).isActive);

    for (const char *column : { "is_active", "is_synced" }) {
        SCOPED_TRACE(column);
        try {
            // A column name cannot be bound as a parameter, so it is put into the text from the
            // fixed list above, while the value 2 is bound. Raw SQL is needed because a bool
            // member cannot carry a 2.
            db.execute(QStringLiteral("UPDATE subjects SET %1 = ? WHERE id = 's1'").arg(column), { 2 });
            FAIL() << "2 was stored";
        } catch (const DatabaseException &error) {
            EXPECT_TRUE(QString(error.what()).contains("CHECK constraint failed")) << error.what();
        }
    }
    // Reading is more lenient than writing: the constraint keeps 5 out of the table, but the
    // conversion alone would still accept it.
    EXPECT_EQ(fromStoredForm<bool>(SqlValue(5)), true) << "any value but 0 reads as true";
}

TEST_F(DatabaseTest, ReferencesAreDeclaredButNotEnforced)
{
    // There is no student in the table yet, so an enforced reference would fail this insert and
    // the link below.
    db.payments().insert(payment("p1", "no-such-student"));
    StudentSubjectsCompanion link;
    link.studentId = "no-such-student";
    link.subjectId = "no-such-subject";
    db.studentSubjects().insert(link);
    EXPECT_EQ(db.payments().count(), 1);
    EXPECT_EQ(db.studentSubjects().count(), 1);

    db.students().insert(minimalStudent("st1"));
    db.payments().insert(payment("p2", "st1"));
    // The same link is reused with a student that exists, to see what deleting that student does
    // to the rows pointing at it.
    link.studentId = "st1";
    db.studentSubjects().insert(link);
    db.students().deleteWhere(Students::id.equals("st1"));
    EXPECT_EQ(db.payments().count(Payments::studentId.equals("st1")), 1) << "nothing cascades";
    EXPECT_EQ(db.studentSubjects().count(StudentSubjects::studentId.equals("st1")), 1);
}

TEST_F(DatabaseTest, BindsEveryValueSoTextNeverBecomesSql)
{
    // If pasted into a statement, the quote and bracket would close the value and the rest would
    // run as a command. The double quote does the same job for quoted names.
    const QString hostile = "x'); DROP TABLE students; --\"";
    StudentsCompanion student = minimalStudent(hostile);
    student.name = hostile;
    db.students().insert(student);
    // The text travels through an insert as key and name and through a condition, and it must come
    // back unchanged each time.
    EXPECT_EQ(db.students().selectOne(Students::name.equals(hostile)).id, hostile);
    EXPECT_EQ(db.students().count(), 1);
}

TEST_F(DatabaseTest, RowsCompareAllFieldsAndShowAsTextAndJson)
{
    StudentsCompanion student = minimalStudent("st1");
    // Fixed times in whole seconds, so that the texts and JSON numbers further down are known in
    // advance.
    student.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    student.createdAt = QDateTime::fromSecsSinceEpoch(1'690'000'000);
    student.email = "mona@example.com";
    db.students().insert(student);
    const StudentData row = db.students().selectOne(Students::id.equals("st1"));

    // Each copy differs from the row in a single field, one by its flag and one by a single
    // second, so equality cannot rest on the id alone.
    StudentData synced = row;
    synced.isSynced = true;
    StudentData touched = row;
    touched.updatedAt = row.updatedAt.addSecs(1);
    EXPECT_EQ(row, db.students().selectOne(Students::id.equals("st1")));
    EXPECT_NE(row, synced);
    EXPECT_NE(row, touched);
    // Equal rows must hash alike, or a QSet would keep duplicates: the set below gets row twice
    // and synced once, and holds two.
    EXPECT_EQ(qHash(row), qHash(db.students().selectOne(Students::id.equals("st1"))));
    EXPECT_EQ((QSet<StudentData> { row, row, synced }).size(), 2);

    SubjectData nan;
    nan.monthlyFee = std::numeric_limits<double>::quiet_NaN();
    // The object is compared with itself, so this also fails if equality takes a shortcut on
    // identity before looking at the fields.
    EXPECT_NE(nan, nan) << "reals compare numerically";

    EXPECT_TRUE(row.toString().startsWith("Student(id: st1, centerId: c1, name: منى, phone: 01000000000, "
                                          "parentPhone: null, email: mona@example.com, "))
        << row.toString().toStdString();
    EXPECT_TRUE(row.toString().endsWith(
        ", isSynced: false, updatedAt: " + row.updatedAt.toString(Qt::ISODateWithMs) + ")"));

    const QJsonObject json = row.toJson();
    // One key for each column of the row; the rowid that the companion prints below is not among
    // them.
    EXPECT_EQ(json.keys().size(), 14);
    EXPECT_EQ(json.value("id").toString(), "st1");
    EXPECT_TRUE(json.value("parentPhone").isNull());
    // The fallback is true, so a missing key or a value that is not a boolean fails the check and
    // does not pass for false.
    EXPECT_EQ(json.value("isSynced").toBool(true), false);
    EXPECT_EQ(json.value("updatedAt").toInteger(), 1'700'000'000'000LL) << "dates in milliseconds";
    EXPECT_EQ(json.value("createdAt").toInteger(), 1'690'000'000'000LL);

    StudentsCompanion partial;
    // Only the id is set and the email is null, so the text has to keep null apart from absent, a
    // difference that decides whether a write touches the column.
    partial.id = "st1";
    partial.email = std::nullopt;
    EXPECT_EQ(partial.toString(),
        "StudentsCompanion(id: st1, centerId: <absent>, name: <absent>, phone: <absent>, parentPhone: "
        "<absent>, "
        "email: null, imageUrl: <absent>, address: <absent>, stage: <absent>, status: <absent>, createdAt: "
        "<absent>, lastAttendance: <absent>, isSynced: <absent>, updatedAt: <absent>, rowid: <absent>)");
}

TEST_F(DatabaseTest, ReadsRowsOfAJoinedQueryUnderTheirPrefix)
{
    db.students().insert(minimalStudent("st1"));
    db.payments().insert(payment("p1", "st1"));
    // Every payment column is aliased with the prefix p, so that columns such as id or name cannot
    // be confused with those of the joined student.
    const QList<ResultRow> rows = db.query("SELECT p.id AS \"p.id\", p.center_id AS \"p.center_id\", "
                                           "p.student_id AS \"p.student_id\", p.amount AS "
                                           "\"p.amount\", p.type AS \"p.type\", p.date AS \"p.date\", "
                                           "p.description AS \"p.description\", p.is_synced AS "
                                           "\"p.is_synced\", p.updated_at AS \"p.updated_at\", s.name AS "
                                           "student_name FROM payments p JOIN students s ON "
                                           "s.id = p.student_id");
    ASSERT_EQ(rows.size(), 1);
    // The prefix is passed without its dot. With it, readRow finds each column under names such as
    // p.id and builds the same row as a plain select.
    const PaymentData read = PaymentsTable::readRow(rows.first(), "p");
    EXPECT_EQ(read, db.payments().selectOne(Payments::id.equals("p1")));
    // Columns outside the prefix stay reachable by name on the raw row.
    EXPECT_EQ(rows.first().value("student_name").toText(), "منى");
}

TEST_F(DatabaseTest, FailsTheReadOfANullInANotNullColumn)
{
    // The row is made of literals because the table would not accept a null name. Both name and
    // description are null, but only name must have a value, so it alone causes the failure.
    const QList<ResultRow> rows
        = db.query("SELECT 's1' AS id, 'c1' AS center_id, NULL AS name, NULL AS description, "
                   "0.0 AS monthly_fee, 1 AS is_active, 0 AS is_synced, 0 AS updated_at");
    EXPECT_THROW(SubjectsTable::readRow(rows.first()), DatabaseException);
}
