#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One subject taught by one teacher, as a payment item may be for it.
struct PaymentSubjectOption
{
    QString id;
    QString name;
    std::optional<QString> teacherId;
    QString teacherName;
    // The price of one session; 0 when it has none.
    double sessionPrice = 0;

    // A map with "id", "name", "teacher_id", "teacher_name" and "price" (a number, or a text holding
    // one). Ids sent as numbers are read as their text.
    static PaymentSubjectOption fromMap(const QJsonObject &map);
    bool operator==(const PaymentSubjectOption &other) const = default;
};

// One session a payment item may pay for.
struct PaymentSessionOption
{
    QString id;
    std::optional<QString> subjectId;
    // None when unreadable.
    std::optional<QDateTime> date;
    std::optional<QString> status;

    // A map with "id", "date" (ISO-8601), "status" and "subject_id".
    static PaymentSessionOption fromMap(const QJsonObject &map);
    bool operator==(const PaymentSessionOption &other) const = default;
};

// What the items of a payment may be for: the subjects and their sessions.
struct PaymentItemOptions
{
    QList<PaymentSubjectOption> subjects;
    QList<PaymentSessionOption> sessions;

    bool operator==(const PaymentItemOptions &other) const = default;
};
