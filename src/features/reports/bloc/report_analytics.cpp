/*
 * Computes two rankings and a six-month series from lists already in memory, and hands them out as
 * QVariantMap rows. Both rankings take the same path: tallyOf sums rows per id in first-met order,
 * the tallies become maps, and bestFive sorts and cuts them. The series instead works out its
 * month bounds first and finds each paid payment's month by binary search. Nothing is kept between
 * calls.
 */
#include "features/reports/bloc/report_analytics.h"

#include <QHash>

#include <algorithm>
#include <array>

#include "core/utils/epoch_seconds.h"
#include "shared/models/month_names.h"

namespace {

const QString unknownName = QStringLiteral("غير معروف");
const QString courseColour = QStringLiteral("#667EEA");

// One ranked entry while its sums grow.
struct Tally
{
    QString id;
    double revenue = 0;
    qint64 studentsCount = 0;
};

// Adds to the entry of `id`, made in the order first met.
Tally &tallyOf(QList<Tally> &tallies, QHash<QString, qsizetype> &index, const QString &id)
{
    // The hash stores positions, not pointers, because an append may move the list's elements. For
    // the same reason the returned reference holds only until the next call that adds an id, so
    // callers use it within one loop pass.
    const auto found = index.constFind(id);
    if (found != index.cend())
        return tallies[*found];
    // The size before the append is the position the new entry is about to take, so this must run
    // before the append.
    index.insert(id, tallies.size());
    tallies.append(Tally { id });
    return tallies.last();
}

// Best first; equal revenues keep the order first met.
QList<QVariantMap> bestFive(QList<QVariantMap> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("revenue")).toDouble() > b.value(QStringLiteral("revenue")).toDouble();
    });
    // Without this test, resize would pad a shorter list with empty maps.
    if (entries.size() > ReportAnalytics::rankedEntries)
        entries.resize(ReportAnalytics::rankedEntries);
    return entries;
}

} // namespace

namespace ReportAnalytics {

MonthRevenue monthRevenue(const RevenueReport &report, const QList<Subject> &subjects)
{
    MonthRevenue month;
    month.expectedRevenue = report.expectedRevenue;
    month.actualRevenue = report.actualRevenue;
    month.collectionRate = report.collectionRate;
    month.overdueAmount = report.overdueAmount;

    // The first subject of each name takes that name's rows.
    QHash<QString, const Subject *> byName;
    // Both hashes point into `subjects`, so that list must stay unchanged while they are in use.
    // Here a repeated id keeps the last subject, unlike the name hash, which keeps the first.
    QHash<QString, const Subject *> byId;
    for (const Subject &subject : subjects) {
        if (!byName.contains(subject.name))
            byName.insert(subject.name, &subject);
        byId.insert(subject.id, &subject);
    }
    QList<Tally> tallies;
    QHash<QString, qsizetype> index;
    for (const RevenueReportGroup &group : report.groups) {
        // The pointer is null both for a group without a course name and for a name that no
        // subject bears. Such groups are skipped, so the ranked sums can add up to less than the
        // report's expected revenue.
        const Subject *subject = group.courseName ? byName.value(*group.courseName) : nullptr;
        if (!subject)
            continue;
        // Groups sharing a course name land in one tally: two "Math" groups expecting 300 and 200
        // make one entry of 500. The ranking goes by expected revenue, not by what was collected.
        Tally &tally = tallyOf(tallies, index, subject->id);
        tally.revenue += group.expectedRevenue;
        tally.studentsCount += group.studentCount;
    }
    QList<QVariantMap> entries;
    entries.reserve(tallies.size());
    for (const Tally &tally : tallies) {
        const Subject *subject = byId.value(tally.id);
        entries.append(QVariantMap { { QStringLiteral("id"), tally.id },
            { QStringLiteral("name"), subject ? subject->name : unknownName },
            { QStringLiteral("revenue"), tally.revenue },
            { QStringLiteral("studentsCount"), tally.studentsCount },
            { QStringLiteral("color"), courseColour } });
    }
    month.topCourses = bestFive(std::move(entries));
    return month;
}

QList<QVariantMap> topTeachers(const QList<Group> &groups, const QList<Teacher> &teachers)
{
    QHash<QString, QString> names;
    for (const Teacher &teacher : teachers) {
        if (!names.contains(teacher.id))
            names.insert(teacher.id, teacher.name);
    }
    QList<Tally> tallies;
    QHash<QString, qsizetype> index;
    for (const Group &group : groups) {
        if (!group.teacherId || group.teacherId->isEmpty())
            continue;
        Tally &tally = tallyOf(tallies, index, *group.teacherId);
        // A group of 12 students at a fee of 50 adds 600. A group with no fee adds nothing here,
        // but its students still count below.
        tally.revenue += double(group.currentStudents) * group.monthlyFee.value_or(0);
        tally.studentsCount += group.currentStudents;
    }
    QList<QVariantMap> entries;
    entries.reserve(tallies.size());
    for (const Tally &tally : tallies) {
        // A teacher id that is absent from `teachers` keeps its place in the ranking, under the
        // unknown name.
        entries.append(QVariantMap { { QStringLiteral("id"), tally.id },
            { QStringLiteral("name"), names.value(tally.id, unknownName) },
            { QStringLiteral("revenue"), tally.revenue },
            { QStringLiteral("studentsCount"), tally.studentsCount } });
    }
    return bestFive(std::move(entries));
}

QList<QVariantMap> monthlyTrend(const QList<Payment> &payments, const QDateTime &now)
{
    // The first days of the six months and of the month after, local 00:00, oldest first.
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    std::array<QDate, trendMonths + 1> firstDays;
    std::array<qint64, trendMonths + 1> bounds;
    for (int i = 0; i <= trendMonths; ++i) {
        // With `now` in March 2025, i = 0 gives 1 October 2024, i = 5 gives 1 March and i = 6
        // gives 1 April, the bound that closes the last month. Starting from day 1 means addMonths
        // never has to shorten a day such as the 31st.
        firstDays[i] = thisMonth.addMonths(i - (trendMonths - 1));
        bounds[i] = epochSecondsOf(QDateTime(firstDays[i], QTime(0, 0)));
    }
    std::array<double, trendMonths> revenue {};
    for (const Payment &payment : payments) {
        if (!payment.paidDate)
            continue;
        const qint64 paid = epochSecondsOf(*payment.paidDate);
        // The last bound not after the paid time names its month.
        const auto after = std::upper_bound(bounds.cbegin(), bounds.cend(), paid);
        // A payment older than the first bound gives -1 and one at or past the last bound gives 6;
        // the range test drops both. A payment at exactly 00:00 on the first of a month belongs to
        // that month, since upper_bound steps past an equal bound.
        const auto month = std::distance(bounds.cbegin(), after) - 1;
        if (month >= 0 && month < trendMonths)
            revenue[month] += payment.paidAmount;
    }
    QList<QVariantMap> trend;
    for (int i = 0; i < trendMonths; ++i) {
        // Months without payments still get a row, with revenue 0, so the series always has six
        // points.
        const QDate first = firstDays[i];
        trend.append(QVariantMap {
            { QStringLiteral("month"), QStringLiteral("%1/%2").arg(first.month()).arg(first.year()) },
            { QStringLiteral("monthName"), MonthNames::arabicName(first.month()) },
            { QStringLiteral("revenue"), revenue[i] } });
    }
    return trend;
}

} // namespace ReportAnalytics
