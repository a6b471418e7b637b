/*
 * Maps an attendance status to the colour, icon and text that show it, with the text taken from
 * the shared status wording.
 */
#include "features/attendance/presentation/attendance_status_look.h"

#include "shared/models/attendance_status_text.h"

AttendanceStatusLook AttendanceStatusLook::of(AttendanceStatus status)
{
    const QString text = attendanceStatusText(status);
    switch (status) {
    case AttendanceStatus::present:
        return { QColor(0x22, 0xC5, 0x5E), AppIcon::check, text };
    case AttendanceStatus::absent:
        return { QColor(0xEF, 0x44, 0x44), AppIcon::close, text };
    case AttendanceStatus::late:
        return { QColor(0xF5, 0x9E, 0x0B), AppIcon::clock, text };
    case AttendanceStatus::excused:
        return { QColor(0x0E, 0xA5, 0xE9), AppIcon::info, text };
    }
    // Reached only by a value outside the four cases, which then takes the look of absent.
    return { QColor(0xEF, 0x44, 0x44), AppIcon::close, text };
}
