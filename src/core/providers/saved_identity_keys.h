#pragma once

#include <QString>

// The preferences keys that tie this machine to the signed-in user and centre.
namespace SavedIdentityKeys {

// Id of the current centre: the first choice of every query scoped to the centre.
inline const QString selectedCenterId = QStringLiteral("selected_center_id");
// Id of the user the saved ids belong to.
inline const QString currentUserId = QStringLiteral("current_user_id");
// Id of the user's row in the backend table teachers.
inline const QString currentTeacherId = QStringLiteral("current_teacher_id");
// Never written; removed by every wipe so that nothing an older version left behind survives.
inline const QString cachedUserData = QStringLiteral("cached_user_data");
// The centre whose data the local database holds; survives the partial wipe of a new sign-in.
inline const QString lastCenterId = QStringLiteral("last_center_id");

// True once the centre's rows without a teacher have been given the independent teacher's id.
inline QString teacherIdsPatched(const QString &centerId)
{
    return QStringLiteral("teacher_ids_patched_") + centerId;
}

} // namespace SavedIdentityKeys
