#pragma once

#include "features/groups/bloc/group_details_bloc.h"

class AttendanceRepository;

namespace GroupSmartSession {

// How the group page starts a smart attendance session: through `attendance`, giving the backend's
// session id, or none when only a stand-in on this machine could be made. `attendance` must
// outlive what it gives.
decltype(GroupDetailsLinks::createSmartSession) starterOf(AttendanceRepository &attendance);

} // namespace GroupSmartSession
