#pragma once

class FakeBackend;

// The backend's procedures over the notifications table, for the caller's own rows:
// get_my_notifications lists them newest first (at most p_limit), each with the backend's
// prepared "time_ago" and its "data" (the row's data_payload); mark_notification_read and
// mark_all_notifications_read set is_read. Without a signed-in caller the list is empty.
namespace FakeNotifications {

void registerProcedures(FakeBackend &fake);

} // namespace FakeNotifications
