#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/group_models.h"

// What the group dialog's two steps hold when the user asks to save: the basics as typed and the
// weekly slots planned.
struct GroupForm
{
    std::optional<QString> subjectId {};
    QString name {};
    std::optional<QString> gradeLevel {};
    QString locationText {};
    QString capacityText {};
    QString feeText {};
    QString groupType {};
    QString paymentMethod {};
    QList<ScheduleSession> sessions {};

    // The group to store: `original` with what the form shows (a new group when none), its day and
    // times those of the first slot. `subjectName` names a newly chosen subject (empty: unknown).
    // Throws when no subject is chosen or no slot planned.
    Group toGroup(
        const std::optional<Group> &original, const QString &subjectName, const QDateTime &now) const;
};
