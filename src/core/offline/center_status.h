#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// How a centre's row reads as a status, one rule for the centre context and the sync engine's
// active check.
namespace CenterStatus {

// "approval_status" when the row has it; else "approved" for an active centre, "rejected" otherwise.
QString approvalStatusOf(const QJsonObject &row);

// The active check's verdict on the row: frozen when an approved centre is inactive; not frozen
// for an active centre, or for one in a state the frozen screen must not cover (a pending centre
// is inactive until approved). None when the row does not say whether the centre is active.
std::optional<bool> frozenVerdictOf(const QJsonObject &row);

} // namespace CenterStatus
