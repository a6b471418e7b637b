#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "shared/models/group_models.h"

// What the group page holds between two renders.
struct _GroupDetailsScreenState
{
    // The group as last loaded, or as last saved by a slot change.
    Group _group {};
    QList<StudentGroupEnrollment> _enrollments {};
    // A load, a slot save or the start of a smart session is running.
    bool _isLoading = false;
    bool _enrollmentsLoadFailed = false;
    // This month's payment status rows, by student id.
    QHash<QString, QJsonObject> _paymentStatusByStudent {};
    // `_group`'s slots are the backend's: only then may a slot change save the group, since the
    // save replaces every slot it has.
    bool slotsFromBackend = false;
    bool isSavingSlot = false;
};
