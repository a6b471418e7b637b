/*
 * Checks how the difference between two copies of a student is recorded per field, with the old
 * value, the new value and a time, and how a later edit is joined to an earlier one. The last part
 * takes an edit through JSON and back and refuses input that is not one.
 */
#include "features/students/domain/student_edit.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

using Field = StudentEdit::Field;

const QDateTime nine(QDate(2026, 1, 15), QTime(9, 0));
const QDateTime ten(QDate(2026, 1, 15), QTime(10, 0));

// The address has a default, so two students differ in the phone alone unless a test gives
// another.
Student student(const QString &phone, const QString &address = QStringLiteral("الجيزة"))
{
    Student s;
    s.id = QStringLiteral("s1");
    s.name = QStringLiteral("منى");
    s.phone = phone;
    s.address = address;
    return s;
}

} // namespace

TEST(StudentEdit, HoldsOnlyTheFieldsThatChangedAndJoinsALaterEditToAnEarlierOne)
{
    const StudentEdit first = StudentEdit::between(student("0100"), student("0109"), nine);
    EXPECT_EQ(first.changes().keys(), QList<Field> { Field::phone });
    Student emailOnly = student("0100");
    emailOnly.email = QString();
    EXPECT_TRUE(StudentEdit::between(student("0100"), emailOnly, nine).isEmpty())
        << "an empty e-mail is none";

    // The later edit does not touch the phone, so that change is carried over with its first time;
    // the address brings its own.
    const StudentEdit second
        = StudentEdit::between(student("0109"), student("0109", "المعادي"), ten).following(first);
    ASSERT_EQ(second.changes().keys(), (QList<Field> { Field::phone, Field::address }));
    EXPECT_EQ(second.changes()[Field::phone].from, QJsonValue("0100"))
        << "starts where the first edit started";
    EXPECT_EQ(second.changes()[Field::phone].at, nine);
    EXPECT_EQ(second.changes()[Field::address].at, ten);

    // 0100 to 0109 and back to 0100 cancel out, so the joined edit drops the field.
    const StudentEdit back = StudentEdit::between(student("0109"), student("0100"), ten).following(first);
    EXPECT_TRUE(back.isEmpty()) << "a field changed back has nothing to send";

    const std::optional<StudentEdit> read = StudentEdit::fromJson(second.toJson());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->changes()[Field::address].to, QJsonValue("المعادي"));
    EXPECT_EQ(read->changes()[Field::phone].at, nine);
    EXPECT_FALSE(StudentEdit::fromJson(QJsonObject { { "phone", QJsonObject { { "to", "1" } } } }))
        << "no time";
    // The time is valid here, so it is the unknown field name that makes the whole edit
    // unreadable.
    EXPECT_FALSE(StudentEdit::fromJson(
        QJsonObject { { "shoeSize", QJsonObject { { "at", "2026-01-15T09:00:00Z" } } } }));
    EXPECT_FALSE(StudentEdit::fromJson(QJsonValue("not an edit")));
}
