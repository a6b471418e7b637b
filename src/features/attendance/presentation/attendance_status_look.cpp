#include "features/attendance/presentation/attendance_status_look.h"

#include "core/l10n/app_strings.h"

AttendanceStatusLook AttendanceStatusLook::of(AttendanceStatus status)
{
    const AppStrings strings = AppStrings::of();
    switch (status) {
    case AttendanceStatus::present:
        return {QColor(0x22, 0xC5, 0x5E), AppIcon::check, strings.present()};
    case AttendanceStatus::absent:
        return {QColor(0xEF, 0x44, 0x44), AppIcon::close, strings.absent()};
    case AttendanceStatus::late:
        return {QColor(0xF5, 0x9E, 0x0B), AppIcon::clock, strings.late()};
    case AttendanceStatus::excused:
        return {QColor(0x0E, 0xA5, 0xE9), AppIcon::info, strings.excused()};
    }
    return {QColor(0xEF, 0x44, 0x44), AppIcon::close, strings.absent()};
}
