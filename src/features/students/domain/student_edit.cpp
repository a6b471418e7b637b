/*
 * Turns the differences between two students into a record of changed fields, held as JSON values,
 * which can be stored with a queued update and later weighed against the backend's student.
 * between builds the record, following joins it to an earlier one still waiting, toJson and
 * fromJson carry it through storage, and against sorts its fields into those to send and those
 * that lost to a newer value. Values are compared in the form valueOf gives them, so two ways of
 * writing the same value count as no change. A new field needs its place in the field list, keyOf,
 * valueOf and assign alike.
 */
#include "features/students/domain/student_edit.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

#include "core/utils/enum_names.h"
#include "core/utils/wire_formats.h"

namespace {

using Field = StudentEdit::Field;

// between finds changes by walking this list and fieldOfKey resolves stored keys with it, so a
// field left out would go unnoticed in an edit and its key would make fromJson refuse the record.
constexpr std::array allFields { Field::name, Field::phone, Field::email, Field::address, Field::stage,
    Field::status, Field::imageUrl, Field::discountType, Field::discountValue, Field::discountReason,
    Field::subjectIds };

// An empty optional text and none are the same value: the backend and the cache keep either.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The way back from textOrNull: JSON null, like any value that is not text, becomes none.
std::optional<QString> optionalText(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Subjects compare as a set: the order they were picked in changes nothing.
QJsonArray sortedIds(QStringList ids)
{
    // Picking "b", "a", "b" gives ["a", "b"], the same array as picking "a", "b", so between sees
    // no difference.
    ids.sort();
    ids.removeDuplicates();
    return QJsonArray::fromStringList(ids);
}

std::optional<Field> fieldOfKey(const QString &key)
{
    for (const Field field : allFields) {
        if (StudentEdit::keyOf(field) == key)
            return field;
    }
    return std::nullopt;
}

} // namespace

// These texts are the keys of stored edits: after a change to one, fromJson would refuse an edit
// stored under the old text.
QString StudentEdit::keyOf(Field field)
{
    switch (field) {
    case Field::name:
        return QStringLiteral("name");
    case Field::phone:
        return QStringLiteral("phone");
    case Field::email:
        return QStringLiteral("email");
    case Field::address:
        return QStringLiteral("address");
    case Field::stage:
        return QStringLiteral("stage");
    case Field::status:
        return QStringLiteral("status");
    case Field::imageUrl:
        return QStringLiteral("imageUrl");
    case Field::discountType:
        return QStringLiteral("discountType");
    case Field::discountValue:
        return QStringLiteral("discountValue");
    case Field::discountReason:
        return QStringLiteral("discountReason");
    case Field::subjectIds:
        return QStringLiteral("subjectIds");
    }
    return {};
}

QJsonValue StudentEdit::valueOf(const Student &student, Field field)
{
    switch (field) {
    case Field::name:
        return student.name;
    case Field::phone:
        return student.phone;
    case Field::email:
        return textOrNull(student.email);
    case Field::address:
        return student.address;
    case Field::stage:
        return student.stage;
    case Field::status:
        return enumName(student.status);
    case Field::imageUrl:
        return textOrNull(student.imageUrl);
    case Field::discountType:
        return student.discountType;
    case Field::discountValue:
        return student.discountValue;
    case Field::discountReason:
        return textOrNull(student.discountReason);
    case Field::subjectIds:
        return sortedIds(student.subjectIds);
    }
    return {};
}

void StudentEdit::assign(Student &student, Field field, const QJsonValue &value)
{
    switch (field) {
    case Field::name:
        student.name = value.toString();
        return;
    case Field::phone:
        student.phone = value.toString();
        return;
    case Field::email:
        student.email = optionalText(value);
        return;
    case Field::address:
        student.address = value.toString();
        return;
    case Field::stage:
        student.stage = value.toString();
        return;
    case Field::status:
        // A status name that matches no StudentStatus leaves the student's status as it was.
        student.status = enumFromName<StudentStatus>(value.toString()).value_or(student.status);
        return;
    case Field::imageUrl:
        student.imageUrl = optionalText(value);
        return;
    case Field::discountType:
        student.discountType = value.toString();
        return;
    case Field::discountValue:
        student.discountValue = value.toDouble();
        return;
    case Field::discountReason:
        student.discountReason = optionalText(value);
        return;
    case Field::subjectIds: {
        QStringList ids;
        for (const QJsonValue &id : value.toArray())
            ids.append(id.toString());
        student.subjectIds = ids;
        return;
    }
    }
}

StudentEdit StudentEdit::between(const Student &before, const Student &after, const QDateTime &at)
{
    StudentEdit edit;
    for (const Field field : allFields) {
        const QJsonValue from = valueOf(before, field);
        const QJsonValue to = valueOf(after, field);
        if (from != to)
            edit.m_changes.insert(field, Change { from, to, at });
    }
    return edit;
}

StudentEdit StudentEdit::following(const StudentEdit &earlier) const
{
    StudentEdit joined = earlier;
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        const auto before = earlier.m_changes.constFind(it.key());
        // With a phone changed from A to B earlier and from B to C now, the joined change runs
        // from A to C at the later time. Were it now changed back to A, the entry would be
        // dropped. Fields that only the earlier edit touched stay in the copy as they were.
        const QJsonValue from = before == earlier.m_changes.cend() ? it->from : before->from;
        // Changed back to where it started: nothing of it is left to send.
        if (from == it->to)
            joined.m_changes.remove(it.key());
        else
            joined.m_changes.insert(it.key(), Change { from, it->to, it->at });
    }
    return joined;
}

StudentEdit::Outcome StudentEdit::against(
    const Student &current, const std::optional<QDateTime> &changedAt) const
{
    Outcome outcome;
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        const QJsonValue now = valueOf(current, it.key());
        // Subjects skip the comparison below, so they are sent even when the backend's set already
        // equals the edited one.
        if (it.key() == Field::subjectIds) {
            outcome.toSend.append(it.key());
            continue;
        }
        if (now == it->to)
            continue;
        const bool untouchedElsewhere = now == it->from;
        // The change time belongs to the whole row, not to one field. For an edit from A to B made
        // at 10:00 while the backend now holds C, a row changed at 10:00 or before lets B be sent;
        // one changed at 10:01 keeps C and reports B as not applied.
        const bool changedHereLater = changedAt && *changedAt <= it->at;
        if (untouchedElsewhere || changedHereLater)
            outcome.toSend.append(it.key());
        else
            outcome.notApplied.append(NotApplied { it.key(), it->to, now });
    }
    return outcome;
}

QJsonObject StudentEdit::toJson() const
{
    QJsonObject json;
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        json.insert(keyOf(it.key()),
            QJsonObject { { QStringLiteral("from"), it->from }, { QStringLiteral("to"), it->to },
                { QStringLiteral("at"), WireFormats::isoDateTime(it->at) } });
    }
    return json;
}

std::optional<StudentEdit> StudentEdit::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    StudentEdit edit;
    const QJsonObject fields = json.toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::optional<Field> field = fieldOfKey(it.key());
        const QJsonObject change = it.value().toObject();
        const std::optional<QDateTime> at
            = WireFormats::parseIsoDateTime(change.value(QStringLiteral("at")).toString());
        // One unknown key or unreadable time refuses the whole edit, so no part of it is applied
        // without the rest. An empty object is still an edit, one with no changes.
        if (!field || !at)
            return std::nullopt;
        edit.m_changes.insert(
            *field, Change { change.value(QStringLiteral("from")), change.value(QStringLiteral("to")), *at });
    }
    return edit;
}
