/*
 * Sends the queued operations to the backend one after another, removing those that succeed and
 * keeping a failed one in the queue with its error and retry count. _processSyncQueue walks a
 * snapshot of the pending operations; _processOperation sends one of them, with growing waits
 * between attempts, through _pushRecord or _deleteRecord, which pick the call by table name.
 * Failures travel up as exceptions: _processOperation decides whether to try again,
 * _processSyncQueue whether the rest of the queue still goes. The engine can be destroyed during a
 * co_await, so both check a QPointer before using it again.
 */
#include "features/sync/data/sync_queue_runner.h"

#include <QPointer>
#include <QScopeGuard>

#include <cmath>

#include "core/database/app_database.h"
#include "core/database/database_exception.h"
#include "core/error/app_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "core/utils/json_read.h"
#include "features/attendance/data/attendance_remote_source.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/payments/data/payments_remote_source.h"
#include "features/rooms/data/rooms_remote_source.h"
#include "features/schedule/data/schedule_remote_source.h"
#include "features/students/data/students_remote_source.h"
#include "features/subjects/data/subjects_remote_source.h"
#include "features/sync/data/membership_replay.h"
#include "features/sync/data/queued_record.h"
#include "features/sync/data/record_push.h"
#include "features/sync/data/sync_center_guard.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// The match is exact, case included: "subjects" and "courses" can lead to the same call, while
// "Subjects" matches neither.
bool is(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

// Failures that give the same answer however often they are sent again.
bool isWorthRetrying(std::exception_ptr failure)
{
    // An exception_ptr shows its type only by being thrown again, so it is rethrown here and
    // sorted by handler. Local storage failures are turned down as well, since sending again does
    // not mend this machine; what remains, transient failures included, gets another attempt.
    try {
        std::rethrow_exception(failure);
    } catch (const UnsupportedOperation &) {
        return false;
    } catch (const JsonReadError &) {
        return false;
    } catch (...) {
        return !isLocalStorageFailure(failure);
    }
}

// The backend no longer has the payment: as good as deleted.
bool isMissingPayment(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException &error) {
        // P0002 is PostgreSQL's no_data_found; an error with another code stays a failure.
        return error.code() == QLatin1String("P0002");
    } catch (...) {
        return false;
    }
}

// Looks for the operation's own id, not the record's, so another operation queued for the same
// record does not count as this one.
bool isStillQueued(const SyncQueue &queue, const QString &id)
{
    for (const SyncOperation &operation : queue.operations()) {
        if (operation.id == id)
            return true;
    }
    return false;
}

} // namespace

QCoro::Task<> SyncQueueRunner::run(SyncService &engine)
{
    co_await _processSyncQueue(engine);
}

QCoro::Task<> SyncQueueRunner::_processSyncQueue(SyncService &engine)
{
    // Comes before the queue is read, so a throw here ends the stage with no operation attempted.
    SyncCenterGuard::ensureLocalDataBelongsToRun();
    const QList<SyncOperation> operations = engine.queue().getPendingOperations();
    if (operations.isEmpty()) {
        Console::print(QStringLiteral("📭 No pending operations in queue"));
        co_return;
    }
    Console::print(QStringLiteral("🔄 Processing ") + QString::number(operations.size())
                   + QStringLiteral(" operations from queue..."));
    QPointer<SyncService> alive(&engine);
    // The marks and removals of this pass are stored a batch at a time, not one commit each.
    engine.queue().holdWrites();
    // Runs on each way out, a rethrown failure included, so the changes held back during the pass
    // are still stored. With the engine gone there is no queue left to reach, hence the check.
    const auto storeHeld = qScopeGuard([alive] {
        if (alive)
            alive->queue().storeHeldWrites();
    });
    bool allSucceeded = true;
    // The list is a copy taken at the start: an operation queued while this loop waits is not in
    // it and is left for a later run.
    for (const SyncOperation &operation : operations) {
        // A wipe may have dropped it while an earlier one was sent.
        if (!isStillQueued(engine.queue(), operation.id))
            continue;
        std::exception_ptr failure;
        try {
            co_await _processOperation(engine, operation);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (!failure)
            continue;
        // Other failures concern one operation alone. If the second of three fails that way, the
        // third is still sent and the stage ends without throwing; only the closing success line
        // is left out.
        allSucceeded = false;
        if (isTransientFailure(failure) || isLocalStorageFailure(failure)) {
            // The backend cannot be reached, or this machine cannot keep what comes back: the rest
            // wait for the next run.
            Console::print(QStringLiteral("❌ Queue processing failed: ") + errorText(failure));
            Console::print(QStringLiteral("Stack: "));
            std::rethrow_exception(failure);
        }
    }
    if (allSucceeded)
        Console::print(QStringLiteral("✅ Queue processing completed successfully"));
}

// Takes the operation by value, so the coroutine owns its copy through all the waits, whatever
// happens to the queue meanwhile. It returns normally when the operation is done, dropped or the
// engine is gone, and throws once it gives up.
QCoro::Task<> SyncQueueRunner::_processOperation(SyncService &engine, SyncOperation operation)
{
    QPointer<SyncService> alive(&engine);
    SyncOperation current = std::move(operation);
    while (true) {
        // The attempt is stored as InProgress with its time before anything is sent. The retry
        // count is not touched here; it moves only after a failure.
        const SyncOperation attempt =
            current.copyWith(SyncOperationStatus::InProgress, {.lastAttemptedAt = Clock::instance().now()});
        engine.queue().updateOperation(attempt);

        // C++ does not allow co_await inside a catch handler, so the failure is carried out of it
        // and the retry delay below can be awaited in plain code.
        std::exception_ptr failure;
        try {
            if (attempt.type == SyncOperationType::Delete)
                co_await _deleteRecord(engine, attempt);
            else
                co_await _pushRecord(engine, attempt);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (!failure) {
            engine.queue().updateOperation(
                attempt.copyWith(SyncOperationStatus::Completed, {.completedAt = Clock::instance().now()}));
            engine.queue().removeOperation(attempt.id);
            co_return;
        }

        // The count is tested only after a send, so an operation that arrives with its count
        // already at maxAttempts still gets one attempt before it is given up.
        const int retryCount = current.retryCount + 1;
        current = current.copyWith(SyncOperationStatus::Failed,
                                   {.errorMessage = errorText(failure), .retryCount = retryCount});
        // Stored before the decision to retry, so the error text and the new count are kept even
        // when the failure is thrown on.
        engine.queue().updateOperation(current);
        if (!isWorthRetrying(failure))
            std::rethrow_exception(failure);
        if (retryCount >= maxAttempts) {
            Console::print(QStringLiteral("❌ Max retries exceeded for operation ") + current.id);
            std::rethrow_exception(failure);
        }
        Console::print(QStringLiteral("🔁 Scheduling retry for operation ") + current.id + QStringLiteral(" (attempt ")
                       + QString::number(retryCount) + QLatin1Char(')'));
        // The wait doubles with the count: 2^1 * 1000 = 2000 ms after a first failure, 4000 ms
        // after the second. The count goes on from the one the operation came with, so one
        // arriving at 2 waits 8000 ms after its next failure, if maxAttempts allows it.
        co_await Async::delay(qint64(std::pow(2, retryCount)) * 1000);
        // The operation may have been dropped during the wait. Sending it again would bring back a
        // change that is no longer queued, so this ends without a failure and the walk goes on.
        if (!alive || !isStillQueued(engine.queue(), current.id))
            co_return;
    }
}

QCoro::Task<> SyncQueueRunner::_pushRecord(SyncService &engine, SyncOperation operation)
{
    // These references point into the by-value parameter, which lives in the coroutine frame and
    // so stays valid across the co_awaits below.
    const QString &name = operation.tableName;
    const QString &id = operation.recordId;
    Console::print(QStringLiteral("📤 Pushing ") + nameOf(operation.type) + QStringLiteral(" operation for ") + name
                   + QLatin1Char('.') + id);
    try {
        // Looked up anew on each attempt, so a retry works with what the queue holds after the
        // wait, not with what it held at the first send.
        const std::optional<QJsonObject> record = QueuedRecord::newestRecord(engine.queue(), name, id);
        const bool isCreation = operation.type == SyncOperationType::Create;
        RecordPush push(engine.database());
        MembershipReplay replay(engine.database());
        if (is(name, {"students"})) {
            co_await push.student(id, record);
        } else if (is(name, {"teachers"})) {
        } else if (is(name, {"subjects", "courses"})) {
            co_await push.subject(id, record);
        } else if (is(name, {"rooms", "classrooms"})) {
            co_await push.room(id, isCreation);
        } else if (is(name, {"sessions", "schedules"})) {
            co_await push.session(id, record);
        } else if (is(name, {"groups"})) {
            co_await push.group(id, record);
        } else if (is(name, {"payments"})) {
            co_await push.payment(id, record);
        } else if (is(name, {"attendance"})) {
            co_await push.attendance(id, record);
        } else if (is(name, {"group_enrollments"}) && isCreation) {
            // For memberships the operation type carries the meaning: a creation enrolls, another
            // type withdraws, using the queued record without the id. Transfers and expenses are
            // taken as creations only; with another type they fall through to the unsupported
            // branch.
            co_await replay.enroll(id, record);
        } else if (is(name, {"group_enrollments"})) {
            co_await replay.withdraw(record);
        } else if (is(name, {"group_enrollments_transfer"}) && isCreation) {
            co_await replay.transfer(id, record);
        } else if (is(name, {"expenses"}) && isCreation) {
            co_await replay.addExpense(id, record);
        } else {
            const QString text = QStringLiteral("Unsupported table type: ") + name;
            Console::print(text);
            // isWorthRetrying turns this type down, so an unknown table fails after a single
            // attempt instead of going through the waits.
            throw UnsupportedOperation(text);
        }
        Console::print(QStringLiteral("✅ Successfully pushed record ") + id + QStringLiteral(" to ") + name);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error pushing record ") + id + QStringLiteral(" to ") + name
                       + QStringLiteral(": ") + errorText(std::current_exception()));
        throw;
    }
}

// Needs no queued record, as the id is enough for a delete. Memberships, transfers and expenses
// have no branch here and end as unsupported.
QCoro::Task<> SyncQueueRunner::_deleteRecord(SyncService &, SyncOperation operation)
{
    const QString &name = operation.tableName;
    const QString &id = operation.recordId;
    Console::print(QStringLiteral("🗑️ Deleting record ") + id + QStringLiteral(" from ") + name);
    try {
        if (is(name, {"students"})) {
            co_await StudentsRemoteSource().deleteStudent(id);
        } else if (is(name, {"teachers"})) {
        } else if (is(name, {"subjects", "courses"})) {
            co_await SubjectsRemoteSource().deleteSubject(id);
        } else if (is(name, {"rooms", "classrooms"})) {
            co_await RoomsRemoteSource().deleteRoom(id);
        } else if (is(name, {"sessions", "schedules"})) {
            co_await ScheduleRemoteSource().deleteSession(id);
        } else if (is(name, {"groups"})) {
            co_await GroupsRemoteSource().deleteGroup(id);
        } else if (is(name, {"payments"})) {
            // A delete that reached the backend but whose answer was lost is sent again and meets
            // a missing payment. Counting that as success lets the operation leave the queue.
            std::exception_ptr failure;
            try {
                co_await PaymentsRemoteSource().deletePayment(id);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && !isMissingPayment(failure))
                std::rethrow_exception(failure);
        } else if (is(name, {"attendance"})) {
            // The backend deletes by filter: a mark it no longer has is simply gone.
            co_await AttendanceRemoteSource().deleteAttendance(id);
        } else {
            const QString text = QStringLiteral("Unsupported table type for delete: ") + name;
            Console::print(text);
            throw UnsupportedOperation(text);
        }
        Console::print(QStringLiteral("✅ Successfully deleted record ") + id + QStringLiteral(" from ") + name);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error deleting record ") + id + QStringLiteral(" from ") + name
                       + QStringLiteral(": ") + errorText(std::current_exception()));
        // Passed on after logging: whether to try again is decided in _processOperation.
        throw;
    }
}
