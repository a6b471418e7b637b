/*
 * Builds the report's list from three arrays of backend rows. build() first indexes the users and
 * students rows by id, then walks the enrolments once and finds each one's rows by hash lookup, so
 * the time does not grow with the product of the row counts. Students that fail the search or the
 * grade are dropped on the way, and the rest are sorted by name at the end. Nothing is kept
 * between calls.
 */
#include "features/reports/data/students_report_merge.h"

#include <QHash>
#include <QJsonObject>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/utils/json_read.h"
#include "platform/clock.h"

using namespace JsonRead;

namespace {

// toObject() alone would turn a wrong row into an empty object and hide the problem; `table`
// serves only to name the source in the error.
QJsonObject rowObject(const QJsonValue &value, const char *table)
{
    if (!value.isObject())
        throw FormatException(QStringLiteral("a %1 row is not an object").arg(QLatin1String(table)));
    return value.toObject();
}

std::optional<QString> textField(const QJsonObject &row, const char *key)
{
    return strictText(field(row, QString::fromLatin1(key)));
}

// A missing status or an unlisted word counts as active, so a new backend status shows as active
// until it is added here.
StudentStatus statusOf(const std::optional<QString> &text)
{
    if (text == u"inactive" || text == u"rejected")
        return StudentStatus::inactive;
    if (text == u"suspended")
        return StudentStatus::suspended;
    if (text == u"overdue")
        return StudentStatus::overdue;
    return StudentStatus::active;
}

// Rows by their id; with `firstWins` a later row of the same id is ignored, else it replaces.
QHash<QString, QJsonObject> indexById(const QJsonArray &rows, const char *table, bool firstWins)
{
    QHash<QString, QJsonObject> index;
    index.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = rowObject(value, table);
        const std::optional<QString> id = textField(row, "id");
        // A row without an id cannot be matched and is passed over. For two rows with the same id,
        // `firstWins` keeps the first; otherwise the insert below overwrites it with the second.
        if (!id || (firstWins && index.contains(*id)))
            continue;
        index.insert(*id, row);
    }
    return index;
}

bool matchesSearch(const Student &student, const QString &lowerSearch)
{
    // Expects `lowerSearch` in lower case already; build() lowers it once for all students. A
    // match in either the name or the phone is enough.
    return student.name.toLower().contains(lowerSearch) || student.phone.toLower().contains(lowerSearch);
}

// UTF-16 code units reordered so that a surrogate (part of a code point above U+FFFF) sorts after
// every unit from U+E000 up.
char16_t codePointOrder(char16_t unit)
{
    // The two ranges trade places without overlapping: E000-FFFF moves down to D800-F7FF, and the
    // surrogates D800-DFFF move up to F800-FFFF.
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

} // namespace

QList<Student> StudentsReportMerge::build(const QJsonArray &enrollments, const QJsonArray &users,
    const QJsonArray &students, const StudentsReportFilters &filters, std::optional<QDateTime> now)
{
    // Repeated ids are settled differently: the first users row holds, but the last students row
    // does.
    const QHash<QString, QJsonObject> userRows = indexById(users, "users", true);
    const QHash<QString, QJsonObject> studentRows = indexById(students, "students", false);

    const QString lowerSearch = filters.searchText.value_or(QString()).toLower();
    QList<Student> listed;
    listed.reserve(enrollments.size());
    for (const QJsonValue &value : enrollments) {
        const QJsonObject enrollment = rowObject(value, "student_enrollments");
        const std::optional<QString> userId = textField(enrollment, "student_user_id");
        const std::optional<QString> studentId = textField(enrollment, "student_id");
        // The end iterator stands for "no row", whether the id is missing or nothing matches it.
        const auto user = userId ? userRows.constFind(*userId) : userRows.constEnd();
        const auto studentRow = studentId ? studentRows.constFind(*studentId) : studentRows.constEnd();
        const bool hasUser = user != userRows.constEnd();
        const bool hasStudentRow = studentRow != studentRows.constEnd();
        if (!hasUser && !hasStudentRow)
            continue;

        // One row supplies name, phone, email and picture together: a user row without a phone is
        // not filled in from the students row. The reference stays valid because the indexes do
        // not change during the loop.
        const QJsonObject &identity = hasUser ? *user : *studentRow;
        Student student;
        // The enrolment's student id is preferred even when only the user row was found. A row was
        // found by one of the two ids, so the empty fallback is not reached.
        student.id = studentId.value_or(userId.value_or(QString()));
        student.name = textField(identity, "full_name").value_or(QStringLiteral("Unknown Student"));
        student.phone = textField(identity, "phone").value_or(QString());
        student.email = textField(identity, "email");
        student.imageUrl = textField(identity, "avatar_url");
        student.address = hasStudentRow ? textField(*studentRow, "address").value_or(QString()) : QString();
        student.gradeLevel = textField(enrollment, "grade_level");
        student.stage = student.gradeLevel.value_or(QString());
        student.status = statusOf(textField(enrollment, "status"));
        // The emplace() below stores the clock's reading in `now`, so all enrolments without a
        // time get the same moment.
        if (const std::optional<QDateTime> enrolledAt
            = dateTime(field(enrollment, QStringLiteral("enrolled_at"))))
            student.createdAt = *enrolledAt;
        else
            student.createdAt = *(now ? now : now.emplace(Clock::instance().now()));

        // The search runs on the finished student, so "unknown" also finds those listed under the
        // placeholder name.
        if (!lowerSearch.isEmpty() && !matchesSearch(student, lowerSearch))
            continue;
        // An exact comparison: case and spaces count, and an enrolment without a grade never
        // passes a chosen one.
        if (filters.gradeLevel && student.gradeLevel != filters.gradeLevel)
            continue;
        listed.append(std::move(student));
    }
    // Sorting comes last, so only the students that are kept get compared.
    std::stable_sort(listed.begin(), listed.end(),
        [](const Student &a, const Student &b) { return isBeforeByCodePoints(a.name, b.name); });
    return listed;
}

bool StudentsReportMerge::isBeforeByCodePoints(const QString &a, const QString &b)
{
    const auto mismatch = std::mismatch(a.cbegin(), a.cend(), b.cbegin(), b.cend());
    // `b` is used up, so `a` is equal or longer: "Ali" against "Ali" and "Alia" against "Ali" both
    // give false. Testing this first makes equal names compare false, which the sort requires.
    if (mismatch.second == b.cend())
        return false;
    // Only `a` is used up here, so the shorter name goes first: "Ali" before "Alia".
    if (mismatch.first == a.cend())
        return true;
    // The first differing unit decides. U+FF21 maps to F721, and D83D, which opens the pair for
    // U+1F600, maps to F83D, so U+FF21 goes first; the raw units would say the opposite.
    return codePointOrder(mismatch.first->unicode()) < codePointOrder(mismatch.second->unicode());
}
