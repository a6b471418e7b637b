#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "features/groups/domain/group_payment_status.h"
#include "shared/models/group_models.h"

// What the group page shows of its flow.
struct GroupDetailsState
{
    // The group as last loaded, or as last saved by a slot change.
    Group _group {};
    QList<StudentGroupEnrollment> _enrollments {};
    bool _enrollmentsLoadFailed = false;
    // This month's payment status rows, by student id.
    QHash<QString, GroupPaymentStatus> _paymentStatusByStudent {};
    // `_group`'s slots are the backend's: only then may a slot change save the group, since the
    // save replaces every slot it has.
    bool slotsFromBackend = false;
    bool isReading = false;
    bool isSavingSlot = false;
    // A slot's room is being looked up on the centre's timetable.
    bool isCheckingSlot = false;
    bool isStartingSmart = false;

    bool canChangeSlots() const { return slotsFromBackend && !isSavingSlot; }
    // A load, a slot save or the start of a smart session is running.
    bool isLoading() const { return isReading || isSavingSlot || isStartingSmart; }
    bool operator==(const GroupDetailsState &) const = default;
};
