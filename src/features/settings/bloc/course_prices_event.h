#pragma once

#include <QString>

#include <optional>
#include <variant>

// The price a draft saves.
struct CoursePriceValues
{
    QString subjectName;
    std::optional<QString> gradeLevel;
    double sessionPrice = 0;
    std::optional<double> monthlyPrice;
    qint64 sessionsPerMonth = 8;
};

// What the impact analysis asks the backend: the effect of a new monthly price.
struct PriceImpactQuestion
{
    QString subjectName;
    std::optional<QString> gradeLevel;
    double newMonthlyPrice = 0;
};

// Reads the prices and the subjects (again).
struct LoadCoursePrices
{
};

// Saves a new or changed price, then reads the list again.
struct SaveCoursePrice
{
    CoursePriceValues values;
};

// Removes a price, then reads the list again.
struct DeleteCoursePrice
{
    QString priceId;
};

// Asks the backend what a new monthly price would do to the pending invoices.
struct SimulatePriceImpact
{
    PriceImpactQuestion question;
};

using CoursePricesEvent
    = std::variant<LoadCoursePrices, SaveCoursePrice, DeleteCoursePrice, SimulatePriceImpact>;
