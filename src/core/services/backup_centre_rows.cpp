#include "core/services/backup_centre_rows.h"

#include <QSet>

#include "core/supabase/backend_requests.h"

using BackendRequests::from;

namespace {

// Every row of `read`, ordered by id, page by page.
QCoro::Task<QList<QJsonArray>> pagesOf(PostgrestBuilder read)
{
    return BackendRequests::pagesOf(std::move(read), BackupCentreRows::pageSize);
}

// The rows of `read` whose `column` holds one of `values`, the list sent in pieces, each paged.
QCoro::Task<QList<QJsonArray>> pagesWhereIn(PostgrestBuilder read, QString column, QStringList values)
{
    QCoro::Task<QJsonArray> reading = BackendRequests::rowsWhereIn(
        std::move(read), std::move(column), std::move(values), BackupCentreRows::pageSize);
    QJsonArray rows = co_await std::move(reading);
    QList<QJsonArray> pages;
    if (!rows.isEmpty())
        pages.append(std::move(rows));
    co_return pages;
}

QStringList distinctTexts(const QList<QJsonArray> &pages, const QString &key)
{
    QStringList texts;
    QSet<QString> seen;
    for (const QJsonArray &page : pages) {
        for (const QString &text : BackendRequests::distinctTexts(page, key)) {
            if (!seen.contains(text)) {
                seen.insert(text);
                texts.append(text);
            }
        }
    }
    return texts;
}

PostgrestBuilder centreRows(const QString &table, const QString &centerId)
{
    PostgrestBuilder read = from(table);
    read.select().eq(QStringLiteral("center_id"), centerId);
    return read;
}

// The students stamped with the centre, then those enrolled in it whose row names no centre.
QCoro::Task<QList<QJsonArray>> studentsOf(QString centerId)
{
    // Requests go to named variables: GCC 12 destroys a temporary made inside a co_await twice.
    PostgrestBuilder stamped = centreRows(QStringLiteral("students"), centerId);
    QList<QJsonArray> pages = co_await pagesOf(std::move(stamped));
    PostgrestBuilder enrolments = from(QStringLiteral("student_enrollments"));
    enrolments.select(QStringLiteral("id,student_id")).eq(QStringLiteral("center_id"), centerId);
    const QList<QJsonArray> enrolmentPages = co_await pagesOf(std::move(enrolments));
    const QStringList enrolled = distinctTexts(enrolmentPages, QStringLiteral("student_id"));
    PostgrestBuilder unstamped = from(QStringLiteral("students"));
    unstamped.select().isNull(QStringLiteral("center_id"));
    pages.append(co_await pagesWhereIn(std::move(unstamped), QStringLiteral("id"), enrolled));
    co_return pages;
}

// The links of the centre's courses to their teachers.
QCoro::Task<QList<QJsonArray>> teacherCoursesOf(QString centerId)
{
    PostgrestBuilder courses = from(QStringLiteral("courses"));
    courses.select(QStringLiteral("id")).eq(QStringLiteral("center_id"), centerId);
    const QList<QJsonArray> coursePages = co_await pagesOf(std::move(courses));
    const QStringList courseIds = distinctTexts(coursePages, QStringLiteral("id"));
    PostgrestBuilder links = from(QStringLiteral("teacher_courses"));
    links.select();
    co_return co_await pagesWhereIn(std::move(links), QStringLiteral("course_id"), courseIds);
}

} // namespace

QCoro::Task<QList<QJsonArray>> BackupCentreRows::rowsOf(QString table, QString centerId)
{
    if (table == QLatin1String("students"))
        co_return co_await studentsOf(std::move(centerId));
    if (table == QLatin1String("teacher_courses"))
        co_return co_await teacherCoursesOf(std::move(centerId));
    PostgrestBuilder rows = centreRows(table, centerId);
    co_return co_await pagesOf(std::move(rows));
}
