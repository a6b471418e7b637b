#pragma once

#include <QJsonObject>

#include "features/groups/domain/group_payment_status.h"

namespace GroupPaymentStatusMapper {

// One row of get_group_payment_status. An amount may come as a number or as a text holding one;
// anything else reads as 0.
GroupPaymentStatus row(const QJsonObject &row);

} // namespace GroupPaymentStatusMapper
