/*
 * Keeps students and their enrolments in two tables and joins them again when the roster is asked
 * for. addStudent fills both tables; the procedure walks the enrolments, looks up each student,
 * filters the joined rows and cuts out one page.
 */
#include "support/fake_students_roster.h"

#include <QJsonArray>

#include <algorithm>

#include "features/students/data/students_remote_source.h"
#include "support/fake_backend.h"

void FakeStudentsRoster::addStudent(FakeBackend &fake, const QString &id, const QString &name,
    const QString &centerId, QJsonObject enrollment, QJsonObject row)
{
    // A known id keeps its students row, and `name` and `row` are then ignored. Calling again with
    // another centre therefore only adds an enrolment there.
    if (!fake.table("students").find("id", id)) {
        row.insert("id", id);
        row.insert("full_name", name);
        // The default number is derived from the id, so it differs between students: id "7" gets
        // "01007".
        if (!row.contains("phone"))
            row.insert("phone", "0100" + id);
        row.insert("center_id", centerId);
        fake.table("students").insert(row);
    }
    enrollment.insert("student_id", id);
    enrollment.insert("center_id", centerId);
    if (!enrollment.contains("status"))
        enrollment.insert("status", "accepted");
    fake.table("student_enrollments").insert(enrollment);
}

void FakeStudentsRoster::registerProcedure(FakeBackend &fake, QList<QJsonObject> &calls)
{
    fake.registerProcedure("get_students_roster", [&fake, &calls](const FakeCall &call) -> FakeReply {
        calls.append(call.params);
        const QString search = call.params.value("p_search_query").toString();
        const QJsonValue status = call.params.value("p_status");
        const QJsonValue grade = call.params.value("p_grade_level");
        QJsonArray all;
        for (const QJsonObject &enrollment : fake.table("student_enrollments").rowList()) {
            if (enrollment.value("center_id") != call.params.value("p_center_id"))
                continue;
            QJsonObject row
                = fake.table("students").find("id", enrollment.value("student_id")).value_or(QJsonObject());
            row.insert("grade_level", enrollment.value("grade_level"));
            // Mapped before the filter below, because p_status is compared with the roster's name
            // for the status and not with the stored one.
            row.insert("status", StudentsRemoteSource::_mapEnrollmentStatus(enrollment.value("status")));
            if (!search.isEmpty() && !row.value("full_name").toString().contains(search, Qt::CaseInsensitive)
                && !row.value("phone").toString().contains(search))
                continue;
            // A status or grade that is null or absent is not a string and filters nothing.
            if (status.isString() && row.value("status") != status)
                continue;
            if (grade.isString() && row.value("grade_level") != grade)
                continue;
            all.append(row);
        }
        const int page = call.params.value("p_page").toInt();
        const int limit = call.params.value("p_limit").toInt();
        QJsonArray rows;
        // Pages count from 1. With 13 rows kept and a limit of 10, page 2 runs from index 10 to 12
        // and gives 3 rows; a page past the end gives an empty list.
        for (int i = (page - 1) * limit; i < std::min<int>(all.size(), page * limit); ++i)
            rows.append(all.at(i));
        return rows;
    });
}
