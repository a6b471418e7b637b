#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "shared/models/models.h"

// What an edit made on this machine changed in a student, field by field: the value it started
// from, the value it set, and when. A queued update carries it, so that the sync sends only these
// fields and can tell a later change made elsewhere (which it keeps) from an earlier one.
class StudentEdit final
{
public:
    // The key of a queued student's record that holds the edit.
    static constexpr const char *recordKey = "offlineEdit";

    // The fields an update of a student writes to the backend.
    enum class Field {
        name,
        phone,
        email,
        address,
        stage,
        status,
        imageUrl,
        discountType,
        discountValue,
        discountReason,
        subjectIds,
    };
    struct Change
    {
        QJsonValue from;
        QJsonValue to;
        QDateTime at;
    };
    // A field this machine changed whose value elsewhere was changed later: the later value stays.
    struct NotApplied
    {
        Field field;
        QJsonValue offlineValue;
        QJsonValue keptValue;
    };
    // What an edit comes to against the backend's student as it is now.
    struct Outcome
    {
        QList<Field> toSend;
        QList<NotApplied> notApplied;
    };

    // The fields that differ between `before` and `after`, changed at `at`.
    static StudentEdit between(const Student &before, const Student &after, const QDateTime &at);
    // This edit following `earlier` (still waiting to be sent): a field both changed starts from
    // where `earlier` started.
    StudentEdit following(const StudentEdit &earlier) const;

    // A field is sent when the backend still has the value it started from, or when the backend's
    // row last changed (`changedAt`) no later than this machine changed the field; otherwise the
    // backend's value is newer and stays. A row whose change time is unknown counts as newer.
    // A field the backend already holds as set here needs nothing. Subjects are only ever added
    // and always go.
    Outcome against(const Student &current, const std::optional<QDateTime> &changedAt) const;

    bool isEmpty() const { return m_changes.isEmpty(); }
    const QMap<Field, Change> &changes() const { return m_changes; }

    // {"<field>": {"from", "to", "at"}}; fromJson gives none for anything else.
    QJsonObject toJson() const;
    static std::optional<StudentEdit> fromJson(const QJsonValue &json);

    static QJsonValue valueOf(const Student &student, Field field);
    static void assign(Student &student, Field field, const QJsonValue &value);
    static QString keyOf(Field field);

private:
    QMap<Field, Change> m_changes;
};
