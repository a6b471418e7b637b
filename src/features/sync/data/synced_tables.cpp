/*
 * Hands one registry to nine areas in turn, each adding its own tables.
 */
#include "features/sync/data/synced_tables.h"

#include "features/attendance/data/attendance_sync.h"
#include "features/groups/data/groups_sync.h"
#include "features/payments/data/payments_sync.h"
#include "features/rooms/data/rooms_sync.h"
#include "features/schedule/data/schedule_sync.h"
#include "features/settings/data/course_prices_sync.h"
#include "features/students/data/students_sync.h"
#include "features/subjects/data/subjects_sync.h"
#include "features/teachers/data/teachers_sync.h"

void SyncedTables::registerAll(SyncTableRegistry &tables)
{
    // The header ties the order of a run's pushes and pulls to this sequence, so moving a line or
    // adding an area changes when its tables are handled.
    StudentsSync::registerWith(tables);
    SubjectsSync::registerWith(tables);
    ScheduleSync::registerWith(tables);
    GroupsSync::registerWith(tables);
    PaymentsSync::registerWith(tables);
    AttendanceSync::registerWith(tables);
    RoomsSync::registerWith(tables);
    TeachersSync::registerWith(tables);
    CoursePricesSync::registerWith(tables);
}
