/*
 * Derives new states from old ones, filters the course prices by subject and names the statuses,
 * without changing the state it is called on.
 */
#include "features/subjects/bloc/subjects_state.h"

SubjectsState SubjectsState::copyWith(SubjectsStatus newStatus, std::optional<QList<Subject>> newSubjects,
    std::optional<QList<CoursePrice>> newCoursePrices, std::optional<QString> newErrorMessage) const
{
    // Starting from a full copy makes nullopt mean "keep": an empty list passed in clears the old
    // one, while nullopt leaves it.
    SubjectsState next = *this;
    next.status = newStatus;
    if (newSubjects)
        next.subjects = std::move(*newSubjects);
    if (newCoursePrices)
        next.coursePrices = std::move(*newCoursePrices);
    if (newErrorMessage)
        next.errorMessage = std::move(newErrorMessage);
    return next;
}

QList<CoursePrice> SubjectsState::pricesForSubject(const QString &subjectName) const
{
    // Both names are lowered, so "Math" finds "MATH", but "Math " with a trailing blank does not.
    const QString wanted = subjectName.toLower();
    QList<CoursePrice> prices;
    for (const CoursePrice &price : coursePrices) {
        if (price.subjectName.toLower() == wanted)
            prices.append(price);
    }
    return prices;
}

QString toString(SubjectsStatus status)
{
    switch (status) {
    case SubjectsStatus::initial:
        return QStringLiteral("SubjectsStatus.initial");
    case SubjectsStatus::loading:
        return QStringLiteral("SubjectsStatus.loading");
    case SubjectsStatus::success:
        return QStringLiteral("SubjectsStatus.success");
    case SubjectsStatus::failure:
        return QStringLiteral("SubjectsStatus.failure");
    }
    // Reached only by a value outside the enumerators.
    return {};
}
