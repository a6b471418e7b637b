#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"
#include "shared/models/pricing_models.h"

enum class SubjectsStatus {
    initial,
    loading,
    success,
    failure,
};

// What the subjects screen shows. Immutable; equal when all four fields are equal.
struct SubjectsState
{
    SubjectsStatus status = SubjectsStatus::initial;
    // In the order the repository gave them.
    QList<Subject> subjects;
    QList<CoursePrice> coursePrices;
    // Once set, kept by every later state until a later failure replaces it.
    std::optional<QString> errorMessage;

    // A state with `newStatus`; the lists and the message are replaced only when given.
    SubjectsState copyWith(SubjectsStatus newStatus, std::optional<QList<Subject>> newSubjects = std::nullopt,
        std::optional<QList<CoursePrice>> newCoursePrices = std::nullopt,
        std::optional<QString> newErrorMessage = std::nullopt) const;

    // The prices whose subject name equals `subjectName` without regard to letter case (blanks
    // count), in the order of coursePrices.
    QList<CoursePrice> pricesForSubject(const QString &subjectName) const;

    bool operator==(const SubjectsState &other) const = default;
};

// "SubjectsStatus.success"; for test failure messages and logs.
QString toString(SubjectsStatus status);
