#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class FakeBackend;

// The students of a centre as the fake backend keeps them, and get_students_roster as the backend
// runs it over them.
namespace FakeStudentsRoster {

// A student of the backend: its students row (`row` with the id, name, phone and centre filled
// in) and its enrolment in `centerId` (`enrollment`, status "accepted" unless it says otherwise).
void addStudent(FakeBackend &fake, const QString &id, const QString &name, const QString &centerId,
    QJsonObject enrollment = {}, QJsonObject row = {});

// Registers get_students_roster: the students enrolled in the asked centre in the order they
// enrolled, each row with its enrolment's grade and status (as the roster names it), kept when
// the name holds the search text in any case or the phone holds it, and when the status and the
// grade are the asked ones; then cut into the asked page. Every call's parameters are appended to
// `calls`, which must outlive the fake.
void registerProcedure(FakeBackend &fake, QList<QJsonObject> &calls);

} // namespace FakeStudentsRoster
