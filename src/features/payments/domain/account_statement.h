#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One enrolment of an account statement: where it is taught and what it costs a month.
struct StatementEnrolment
{
    // The group's name and its course's name; either may be empty.
    QString groupName;
    QString courseName;
    double monthlyFee = 0;

    bool operator==(const StatementEnrolment &other) const = default;
};

// One payment of an account statement.
struct StatementPayment
{
    double amount = 0;
    double paidAmount = 0;
    // None when the backend sent no readable date.
    std::optional<QDateTime> createdAt;

    bool operator==(const StatementPayment &other) const = default;
};

// A student's account as the backend computes it: the totals, the enrolments and the payments.
struct AccountStatement
{
    double totalPaid = 0;
    double totalDue = 0;
    QList<StatementEnrolment> enrolments;
    QList<StatementPayment> payments;
    // The answer as it came: the PDF export lays it out itself.
    QJsonObject answer;

    // The backend's answer ("total_paid", "total_due", "enrollments", "payments"); a missing or
    // unreadable figure reads 0, a missing list none.
    static AccountStatement fromMap(const QJsonObject &map);

    bool operator==(const AccountStatement &other) const = default;
};
