#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

#include "shared/data/group_enroller.h"

// Stands in for the groups area's enrolment: records each call, gives "membership-1", "-2"... and
// refuses the groups it was told to refuse with the given text. `onEnrolled` lets a test write the
// membership row the real enrolment would have written.
class RecordingGroupEnroller final : public GroupEnroller
{
public:
    struct Call
    {
        QString groupId;
        QString studentId;
        std::optional<QString> notes;
    };

    QCoro::Task<QString> enrollStudentInGroup(
        QString groupId, QString studentId, std::optional<QString> notes) override
    {
        calls.append(Call { groupId, studentId, notes });
        if (refusedGroups.contains(groupId) || refuseAll)
            throw std::runtime_error(refusal.toStdString());
        if (onEnrolled)
            onEnrolled(calls.last());
        co_return QStringLiteral("membership-%1").arg(calls.size());
    }

    // Refuses `groupId` (or every group when empty) with `text`.
    void refuse(const QString &text, const QString &groupId = {})
    {
        refusal = text;
        if (groupId.isEmpty())
            refuseAll = true;
        else
            refusedGroups.insert(groupId);
    }

    QList<Call> calls;
    std::function<void(const Call &)> onEnrolled;

private:
    QString refusal;
    QSet<QString> refusedGroups;
    bool refuseAll = false;
};
