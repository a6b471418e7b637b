/*
 * Builds the course requests, scopes them to the current centre and maps between rows and
 * subjects. The list read counts active students from the embedded links before mapping, while the
 * single read and the insert do without those links. An add may take two requests, the course
 * first and then its teacher link, because the link needs the stored id. Failures are rethrown
 * after logging, except in the single read, which adds a prefix, and for the teacher link, whose
 * failure is dropped.
 */
#include "features/subjects/data/subjects_remote_source.h"

#include <QJsonArray>
#include <QJsonObject>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/record_not_found_exception.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "features/auth/data/auth_service.h"
#include "platform/console.h"
#include "shared/data/mappers.h"

namespace {

const QString courses = QStringLiteral("courses");
const QString noCenter = QStringLiteral("Center ID غير موجود");
// The parts in brackets make PostgREST embed the related rows in each course, so one request
// brings the links that activeStudents counts.
const QString listColumns = QStringLiteral("*,teacher_courses(teacher_id),student_courses(id,status)");
// Leaves out the student links, so a subject read with these columns gets no student count worked
// out here.
const QString oneColumns = QStringLiteral("*,teacher_courses(teacher_id)");
const QString fetchFailedPrefix = QStringLiteral("فشل في جلب المادة: ");

// Students still taking the course: a link without a status counts as active.
int activeStudents(const QJsonArray &links)
{
    int count = 0;
    for (const QJsonValue &link : links) {
        const QJsonValue status = link.toObject().value(QStringLiteral("status"));
        // An empty status text is not counted: links with "active", null, "" and "dropped" give 2.
        if (status.isNull() || status.isUndefined() || status.toString() == QLatin1String("active"))
            ++count;
    }
    return count;
}

} // namespace

using BackendRequests::currentError;
using BackendRequests::from;

QCoro::Task<QList<Subject>> SubjectsRemoteSource::getSubjects()
{
    // Stands before the try, so a missing centre fails without the log line below and without a
    // request.
    const QString centerId = CenterScope::require(noCenter);
    try {
        Console::print(QStringLiteral("📥 [getSubjects] Fetching from courses for center: ") + centerId);
        const QJsonArray rows
            = co_await from(courses).select(listColumns).eq(QStringLiteral("center_id"), centerId).rows();
        Console::print(QStringLiteral("📥 [getSubjects] Data Loaded: %1").arg(rows.size()));
        QList<Subject> subjects;
        subjects.reserve(rows.size());
        for (const QJsonValue &value : rows) {
            QJsonObject row = value.toObject();
            const QJsonArray links = row.value(QStringLiteral("student_courses")).toArray();
            const int active = activeStudents(links);
            // The count is put into the row itself, because the mapper takes nothing but the row.
            row.insert(QStringLiteral("student_count"), active);
            Console::print(QStringLiteral("   📚 %1: student_courses=%2, active=%3")
                               .arg(row.value(QStringLiteral("name")).toString())
                               .arg(links.size())
                               .arg(active));
            subjects.append(SubjectMapper::fromSupabase(row));
        }
        co_return subjects;
    } catch (...) {
        Console::print(QStringLiteral("❌ [getSubjects] Error: ") + currentError());
        throw;
    }
}

QCoro::Task<Subject> SubjectsRemoteSource::getSubject(QString id)
{
    std::exception_ptr failure;
    try {
        // Inside the try, unlike in the other operations, so that a missing centre also leaves
        // through the prefixing at the end.
        const QString centerId = CenterScope::require(noCenter);
        const QJsonObject row = co_await from(courses)
                                    .select(oneColumns)
                                    .eq(QStringLiteral("id"), id)
                                    .eq(QStringLiteral("center_id"), centerId)
                                    .single();
        co_return SubjectMapper::fromSupabase(row);
    } catch (const PostgrestException &error) {
        // The one-row form found none: the centre does not have this course.
        if (error.code() == QLatin1String("PGRST116"))
            throw RecordNotFoundException(fetchFailedPrefix + QString::fromUtf8(error.what()));
        // Other backend errors wait here for the prefix. The exception thrown just above is not
        // caught by the handler below, since handlers of one try do not catch each other's
        // exceptions, so it reaches the caller with its own type.
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Called after the handlers with the stored exception, so both paths into it get the same
    // prefix.
    rethrowWithPrefix(fetchFailedPrefix, failure);
}

QCoro::Task<Subject> SubjectsRemoteSource::addSubject(Subject subject)
{
    const QString centerId = CenterScope::require(noCenter);
    // Asked before the insert: if this fails, no course has been created. No value means the user
    // has no teacher record, and both teacher steps below are skipped.
    const std::optional<QString> teacherId = co_await AuthService::getTeacherId();
    Subject stored;
    try {
        QJsonObject row = SubjectMapper::toSupabase(subject, centerId, SubjectMapper::Write::create);
        if (teacherId)
            row.insert(QStringLiteral("teacher_id"), *teacherId);
        // With the key left out the backend can fill in an id; an empty text would be sent as a
        // value of its own.
        if (row.value(QStringLiteral("id")).toString().isEmpty())
            row.remove(QStringLiteral("id"));
        // Selecting after the insert returns the stored row in the same request, including an id
        // the backend chose.
        const QJsonObject saved = co_await from(courses).insert(row).select(oneColumns).single();
        stored = SubjectMapper::fromSupabase(saved);
    } catch (...) {
        Console::print(QStringLiteral("❌ [addSubject] Error: ") + currentError());
        throw;
    }
    if (teacherId) {
        // The course stands without the link; the teacher can still be linked later.
        try {
            // The link uses the stored id, because the given subject's id may have been empty.
            const QJsonObject link { { QStringLiteral("teacher_id"), *teacherId },
                { QStringLiteral("course_id"), stored.id } };
            co_await from(QStringLiteral("teacher_courses")).insert(link).execute();
        } catch (...) {
        }
    }
    co_return stored;
}

QCoro::Task<> SubjectsRemoteSource::updateSubject(Subject subject)
{
    const QString centerId = CenterScope::require(noCenter);
    try {
        // The Write kind tells the mapper which columns to produce. The filters below require both
        // the id and the centre to match, so a course of another centre is not changed through its
        // id.
        const QJsonObject row = SubjectMapper::toSupabase(subject, centerId, SubjectMapper::Write::update);
        co_await from(courses)
            .update(row)
            .eq(QStringLiteral("id"), subject.id)
            .eq(QStringLiteral("center_id"), centerId)
            .execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [updateSubject] Error: ") + currentError());
        throw;
    }
}

QCoro::Task<> SubjectsRemoteSource::deleteSubject(QString id)
{
    const QString centerId = CenterScope::require(noCenter);
    try {
        // The filters come with the delete for the same reason as in the update: the id alone
        // would not limit it to the current centre.
        co_await from(courses)
            .deleteRows()
            .eq(QStringLiteral("id"), id)
            .eq(QStringLiteral("center_id"), centerId)
            .execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [deleteSubject] Error: ") + currentError());
        throw;
    }
}
