#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>

#include "core/utils/json_write.h"

// The price of a subject, by name, for one grade level of one centre. Equal by id, centre,
// subject, grade level, the two prices and the sessions a month covers.
struct CoursePrice
{
    QString id {};
    QString centerId {};
    QString subjectName {};
    // An Arabic grade name.
    std::optional<QString> gradeLevel {};
    double sessionPrice = 0;
    std::optional<double> monthlyPrice {};
    qint64 sessionsPerMonth = 8;
    std::optional<QString> notes {};
    bool isActive = true;
    // The validity window; a date alone is local midnight at the start of that day.
    std::optional<QDateTime> validFrom {};
    std::optional<QDateTime> validUntil {};
    QDateTime createdAt {};
    QDateTime updatedAt {};

    // Reads a backend price row or a cached price. Texts, prices, the session count and the active
    // flag are read strictly (JsonReadError on another kind); unparseable validity dates give none,
    // unparseable time stamps now.
    static CoursePrice fromJson(const QJsonObject &json);
    // The 11 keys of a price row, the validity dates as "YYYY-MM-DD"; the time stamps are not written.
    JsonFields toJson() const;

    // Active, and the clock's now lies inside the validity window. A valid-until date ends the price
    // at the first moment of that day; a valid-from date starts it at that moment.
    bool isCurrentlyValid() const;
    // "رياضيات - الصف الأول الثانوي", or the subject name alone without a grade level.
    QString priceDescription() const;
};
bool operator==(const CoursePrice &a, const CoursePrice &b);
std::size_t qHash(const CoursePrice &value, std::size_t seed = 0);
