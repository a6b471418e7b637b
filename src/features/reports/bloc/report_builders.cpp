/*
 * Builds each report as a tree of ReportFields from model lists that are already loaded. The list
 * reports loop once over their input, appending one nested row per item while totals grow beside
 * it, and assemble the top-level fields last. OrderedTotals keeps the sums per key, and
 * ReportPeriod decides which payments and attendance records take part; the other reports count
 * every row they are given. No state survives a call.
 */
#include "features/reports/bloc/report_builders.h"

#include <QHash>
#include <QVariantList>

#include "core/utils/enum_names.h"
#include "core/utils/epoch_seconds.h"
#include "core/utils/wire_formats.h"

namespace {

// Totals per key in the order the keys were first met.
template<typename T> class OrderedTotals final
{
public:
    // The first amount for a key becomes its starting total; later amounts are added at the
    // position the hash remembers. The hash and the list must therefore grow together, and entries
    // must never be removed or reordered.
    void add(const QString &key, T amount)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            m_totals[*found].second += amount;
            return;
        }
        // Taken before the append, the size is the index the new pair will have.
        m_index.insert(key, m_totals.size());
        m_totals.append({ key, amount });
    }

    ReportFields fields() const
    {
        ReportFields out;
        // Keys are unique in the list, so no insert here replaces an earlier total.
        for (const auto &[key, total] : m_totals)
            out.insert(key, QVariant::fromValue(total));
        return out;
    }

private:
    QHash<QString, qsizetype> m_index;
    QList<std::pair<QString, T>> m_totals;
};

// A missing moment becomes a null QVariant, so the row keeps its key and just has no value under
// it.
QVariant isoOrNull(const std::optional<QDateTime> &moment)
{
    return moment ? QVariant(WireFormats::isoDateTime(*moment)) : QVariant();
}

// Wraps a whole set of fields as one value, which lets it sit under a key of another set or in a
// QVariantList.
QVariant nested(const ReportFields &fields)
{
    return QVariant::fromValue(fields);
}

} // namespace

namespace ReportBuilders {

// `end` is turned into local time before its day is taken. At UTC+3, an end of 22:30 UTC on 31
// March is already 1 April, so the bound becomes 2 April 00:00. `start` is used to the second and
// is not moved back to the beginning of its day.
ReportPeriod::ReportPeriod(const QDateTime &start, const QDateTime &end)
    : m_startSeconds(epochSecondsOf(start))
    , m_endSeconds(epochSecondsOf(QDateTime(end.toLocalTime().date().addDays(1), QTime(0, 0))))
{
}

bool ReportPeriod::contains(const QDateTime &moment) const
{
    // Both sides are compared as epoch seconds, so moments given in different time zones compare
    // correctly. The upper bound is excluded, so a moment at exactly 00:00 of the following day
    // falls outside.
    const qint64 seconds = epochSecondsOf(moment);
    return seconds >= m_startSeconds && seconds < m_endSeconds;
}

// `start` and `end` are only written out under "period"; they filter nothing, and revenue is the
// sum over every payment passed in.
ReportFields general(const QList<Student> &students, const QList<Teacher> &teachers,
    const QList<Subject> &subjects, const QList<Room> &rooms, const QList<Payment> &payments,
    const AttendanceStats &attendanceStats, const QDateTime &start, const QDateTime &end)
{
    const auto active = std::count_if(students.cbegin(), students.cend(),
        [](const Student &student) { return student.status == StudentStatus::active; });
    double revenue = 0;
    for (const Payment &payment : payments)
        revenue += payment.paidAmount;
    const double rate = attendanceStats.rate;
    const ReportFields summary { { QStringLiteral("totalStudents"), students.size() },
        { QStringLiteral("activeStudents"), qsizetype(active) },
        { QStringLiteral("totalTeachers"), teachers.size() },
        { QStringLiteral("totalSubjects"), subjects.size() }, { QStringLiteral("totalRooms"), rooms.size() },
        { QStringLiteral("totalRevenue"), revenue }, { QStringLiteral("attendanceRate"), rate } };
    const ReportFields period { { QStringLiteral("start"), WireFormats::isoDateTime(start) },
        { QStringLiteral("end"), WireFormats::isoDateTime(end) } };
    return ReportFields { { QStringLiteral("summary"), nested(summary) },
        { QStringLiteral("period"), nested(period) } };
}

ReportFields students(const QList<Student> &students)
{
    // Each student adds one to a single status and one to a single stage, so either breakdown sums
    // to "total". A student with an empty stage is counted under the empty key.
    OrderedTotals<int> byStatus;
    OrderedTotals<int> byStage;
    QVariantList rows;
    rows.reserve(students.size());
    for (const Student &student : students) {
        const QString status = enumName(student.status);
        byStatus.add(status, 1);
        byStage.add(student.stage, 1);
        rows.append(nested(ReportFields { { QStringLiteral("id"), student.id },
            { QStringLiteral("name"), student.name }, { QStringLiteral("phone"), student.phone },
            { QStringLiteral("stage"), student.stage }, { QStringLiteral("status"), status } }));
    }
    return ReportFields { { QStringLiteral("total"), students.size() },
        { QStringLiteral("byStatus"), nested(byStatus.fields()) },
        { QStringLiteral("byStage"), nested(byStage.fields()) }, { QStringLiteral("students"), rows } };
}

ReportFields payments(const QList<Payment> &payments, const ReportPeriod &period)
{
    OrderedTotals<double> byMethod;
    QVariantList rows;
    double total = 0;
    for (const Payment &payment : payments) {
        // This date only decides whether the payment belongs to the period. The row's "date" holds
        // the paid date alone, so an unpaid payment due on 10 March appears in a March report with
        // a null date.
        const std::optional<QDateTime> &date = payment.paidDate ? payment.paidDate : payment.dueDate;
        if (!date || !period.contains(*date))
            continue;
        const QString method = enumName(payment.method);
        // Totals grow only after the period test, so "totalPayments", "totalAmount" and "byMethod"
        // all describe the same payments as the rows.
        total += payment.paidAmount;
        byMethod.add(method, payment.paidAmount);
        rows.append(nested(ReportFields { { QStringLiteral("id"), payment.id },
            { QStringLiteral("studentName"), payment.studentName },
            { QStringLiteral("amount"), payment.paidAmount }, { QStringLiteral("method"), method },
            { QStringLiteral("date"), isoOrNull(payment.paidDate) } }));
    }
    return ReportFields { { QStringLiteral("totalPayments"), rows.size() },
        { QStringLiteral("totalAmount"), total }, { QStringLiteral("byMethod"), nested(byMethod.fields()) },
        { QStringLiteral("byType"), nested(ReportFields {}) }, { QStringLiteral("payments"), rows } };
}

ReportFields attendance(const QList<AttendanceRecord> &records, const ReportPeriod &period)
{
    // One slot per status, addressed by enumIndex, so the index of every status must stay below 4.
    // Adding a status means enlarging this array as well.
    int counts[4] = {};
    QVariantList rows;
    for (const AttendanceRecord &record : records) {
        if (!period.contains(record.date))
            continue;
        ++counts[enumIndex(record.status)];
        rows.append(nested(ReportFields { { QStringLiteral("studentName"), record.studentName },
            { QStringLiteral("date"), WireFormats::isoDateTime(record.date) },
            { QStringLiteral("status"), enumName(record.status) },
            { QStringLiteral("checkIn"), isoOrNull(record.checkInTime) } }));
    }
    const auto count = [&](AttendanceStatus status) { return counts[enumIndex(status)]; };
    // Counts the records inside the period, not all those passed in, and is the divisor of the
    // rate.
    const qsizetype total = rows.size();
    // Late arrivals count as attended, while excused absences stay in the divisor: 6 present, 2
    // late, 1 absent and 1 excused give 8 / 10 * 100 = 80. The test for an empty period avoids 0 /
    // 0, which would put NaN in the report.
    const double rate = total > 0
        ? double(count(AttendanceStatus::present) + count(AttendanceStatus::late)) / double(total) * 100
        : 0.0;
    return ReportFields { { QStringLiteral("total"), total },
        { QStringLiteral("present"), count(AttendanceStatus::present) },
        { QStringLiteral("absent"), count(AttendanceStatus::absent) },
        { QStringLiteral("late"), count(AttendanceStatus::late) },
        { QStringLiteral("excused"), count(AttendanceStatus::excused) }, { QStringLiteral("rate"), rate },
        { QStringLiteral("records"), rows } };
}

ReportFields teachers(const QList<Teacher> &teachers)
{
    QVariantList rows;
    for (const Teacher &teacher : teachers) {
        rows.append(nested(ReportFields { { QStringLiteral("id"), teacher.id },
            { QStringLiteral("name"), teacher.name }, { QStringLiteral("phone"), teacher.phone },
            { QStringLiteral("salaryAmount"), teacher.salary },
            { QStringLiteral("salaryType"), QStringLiteral("fixed") } }));
    }
    ReportFields bySalaryType;
    // With no teachers the breakdown stays empty instead of listing "fixed" with 0.
    if (!teachers.isEmpty())
        bySalaryType.insert(QStringLiteral("fixed"), teachers.size());
    return ReportFields { { QStringLiteral("total"), teachers.size() },
        { QStringLiteral("totalSalaries"), 0.0 }, { QStringLiteral("bySalaryType"), nested(bySalaryType) },
        { QStringLiteral("teachers"), rows } };
}

ReportFields subjects(const QList<Subject> &subjects)
{
    QVariantList rows;
    double fees = 0;
    for (const Subject &subject : subjects) {
        fees += subject.fee;
        // A subject without a description gets a null value, which stays distinct from a
        // description that is an empty string.
        rows.append(nested(
            ReportFields { { QStringLiteral("id"), subject.id }, { QStringLiteral("name"), subject.name },
                { QStringLiteral("description"),
                    subject.description ? QVariant(*subject.description) : QVariant() },
                { QStringLiteral("monthlyFee"), subject.fee }, { QStringLiteral("teachersCount"), 0 } }));
    }
    return ReportFields { { QStringLiteral("total"), subjects.size() },
        { QStringLiteral("totalMonthlyFees"), fees }, { QStringLiteral("subjects"), rows } };
}

} // namespace ReportBuilders
