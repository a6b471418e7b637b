#include "features/subjects/data/subjects_repository.h"

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/utils/records_by_id.h"
#include "platform/console.h"
#include "platform/ids.h"

namespace {

const QString entity = QStringLiteral("subjects");

QJsonObject recordOf(const Subject &subject)
{
    return SubjectsLocalSource::_subjectToMap(subject).toObject();
}

} // namespace

void SubjectsRepository::_putInCache(const Subject &subject)
{
    QList<Subject> subjects = m_local.getSubjects();
    RecordsById::put(subjects, subject);
    m_local.saveSubjects(subjects);
}

SubjectsRepository::LocalCopy SubjectsRepository::_takeLocalCopy(const QString &id) const
{
    LocalCopy copy;
    copy.id = id;
    const QList<Subject> cached = m_local.getSubjects();
    copy.cachedIndex = RecordsById::indexOf(cached, id);
    if (copy.cachedIndex >= 0)
        copy.cached = cached[copy.cachedIndex];
    if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
        try {
            copy.row = db->subjects().selectOneOrNone(Subjects::id.equals(id));
        } catch (...) {
        }
    }
    return copy;
}

void SubjectsRepository::_restoreLocalCopy(const LocalCopy &copy)
{
    try {
        QList<Subject> subjects = m_local.getSubjects();
        RecordsById::restore(subjects, copy.id, copy.cached, copy.cachedIndex);
        m_local.saveSubjects(subjects);

        const std::shared_ptr<AppDatabase> db = _localDatabase();
        if (!db)
            return;
        db->batch([&](Batch &batch) {
            batch.deleteWhere(db->subjects(), Subjects::id.equals(copy.id));
            if (copy.row)
                batch.insert(db->subjects(), *copy.row);
        });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [SubjectsRepo] Error saving to local database: ")
                       + errorText(std::current_exception()));
    }
}

void SubjectsRepository::_settleFailure(std::exception_ptr failure, const LocalCopy &before, const QString &line)
{
    RecordChanges::settleFailure(failure, [&] { _restoreLocalCopy(before); }, line);
}

void SubjectsRepository::_queueSyncOperation(SyncOperationType type, const QString &id, std::optional<QJsonObject> record)
{
    RecordChanges::queue(type, entity, id, record, QStringLiteral("SubjectsRepo"));
}

QCoro::Task<Subject> SubjectsRepository::addSubject(Subject subject)
{
    if (subject.id.isEmpty())
        subject.id = Ids::newUuid();
    const LocalCopy before = _takeLocalCopy(subject.id);
    _putInCache(subject);
    _saveToDrift(subject, false);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Create, subject.id, recordOf(subject));
        co_return subject;
    }
    std::exception_ptr failure;
    try {
        const Subject stored = co_await m_remote->addSubject(subject);
        _putInCache(stored);
        _saveToDrift(stored, true);
        co_return stored;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [SubjectsRepo] Remote add failed, queuing offline: "));
    _queueSyncOperation(SyncOperationType::Create, subject.id, recordOf(subject));
    co_return subject;
}

QCoro::Task<> SubjectsRepository::updateSubject(Subject subject)
{
    const LocalCopy before = _takeLocalCopy(subject.id);
    _putInCache(subject);
    _saveToDrift(subject, false);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Update, subject.id, recordOf(subject));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_remote->updateSubject(subject);
        _saveToDrift(subject, true);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [SubjectsRepo] Remote update failed, queuing offline: "));
    _queueSyncOperation(SyncOperationType::Update, subject.id, recordOf(subject));
}

QCoro::Task<> SubjectsRepository::deleteSubject(QString id)
{
    const LocalCopy before = _takeLocalCopy(id);
    QList<Subject> subjects = m_local.getSubjects();
    subjects.removeIf([&](const Subject &subject) { return subject.id == id; });
    m_local.saveSubjects(subjects);
    _deleteFromDrift(id);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Delete, id, std::nullopt);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_remote->deleteSubject(id);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [SubjectsRepo] Remote delete failed, queuing offline: "));
    _queueSyncOperation(SyncOperationType::Delete, id, std::nullopt);
}
