#pragma once

#include <QString>

#include "shared/models/models.h"

// An attendance status as the user reads it, in the interface's language ("حاضر" or "Present").
QString attendanceStatusText(AttendanceStatus status);
