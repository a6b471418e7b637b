/*
 * Picks the text of an attendance status from the strings AppStrings::of() returns at the time of
 * the call.
 */
#include "shared/models/attendance_status_text.h"

#include "core/l10n/app_strings.h"

QString attendanceStatusText(AttendanceStatus status)
{
    const AppStrings strings = AppStrings::of();
    switch (status) {
    case AttendanceStatus::present:
        return strings.present();
    case AttendanceStatus::absent:
        return strings.absent();
    case AttendanceStatus::late:
        return strings.late();
    case AttendanceStatus::excused:
        return strings.excused();
    }
    // Reached only by a value outside the four enumerators.
    return strings.absent();
}
