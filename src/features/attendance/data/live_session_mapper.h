#pragma once

#include <QJsonObject>

#include "features/attendance/domain/live_session.h"

// Reads the backend's answers about live QR sessions into their value types.
namespace LiveSessionMapper {

// The answer of start_attendance_session. Times are read only from ISO-8601 texts.
LiveSession session(const QJsonObject &answer);
// The answer of get_attendance_session_status. A count, rate or time left of another kind than a
// number throws JsonReadError: the poll failed, and the figures shown before stay.
LiveSessionStatus status(const QJsonObject &answer);

} // namespace LiveSessionMapper
