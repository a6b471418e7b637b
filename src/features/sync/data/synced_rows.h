#pragma once

#include <QString>
#include <QStringList>

#include "shared/models/group_models.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

class AppDatabase;
struct AttendanceData;
struct GroupData;
struct PaymentData;
struct Session;
struct StudentData;
struct SubjectData;

// The local rows of the synchronised tables beside their domain values. overlay() puts the columns a
// row holds over a value (the backend's copy or the queued one) and leaves every other field as it
// was; mark*Synced() sets isSynced and no other column, so the row's updatedAt stays its own.
namespace SyncedRows {

void overlay(Student &student, const StudentData &row, const QStringList &subjectIds);
void overlay(Subject &subject, const SubjectData &row);
void overlay(ScheduleSession &slot, const Session &row);
void overlay(Group &group, const GroupData &row);
void overlay(Payment &payment, const PaymentData &row);
// An empty slot or note in the row is none; an unknown status is absent.
void overlay(AttendanceRecord &record, const AttendanceData &row);

void markStudentSynced(AppDatabase &database, const QString &id);
void markSubjectSynced(AppDatabase &database, const QString &id);
void markSessionSynced(AppDatabase &database, const QString &id);
void markGroupSynced(AppDatabase &database, const QString &id);
void markPaymentSynced(AppDatabase &database, const QString &id);
void markRoomSynced(AppDatabase &database, const QString &id);
void markAttendanceSynced(AppDatabase &database, const QString &id);

} // namespace SyncedRows
