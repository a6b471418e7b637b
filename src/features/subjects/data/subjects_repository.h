#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include "core/database/subjects_table.h"
#include "core/sync/local_records.h"
#include "features/subjects/data/subjects_local_source.h"
#include "features/subjects/data/subjects_remote_source.h"
#include "shared/models/models.h"

class AppDatabase;
class NetworkMonitor;

// The one gateway through which screens read and change the centre's subjects. Reads come from the
// cache while it is younger than five minutes, else from the backend (with the subjects not yet on
// it), else from the cache or the local table. Writes land in the cache and the local table first
// (unsynced), then go to the backend when online; offline, or after a failure on the way, the change
// is queued for the sync engine. A change the backend refuses is undone locally and its failure
// reaches the caller. The local database and the sync engine come from the service locator at each
// use; steps that need an absent one are skipped.
class SubjectsRepository final
{
public:
    explicit SubjectsRepository(NetworkMonitor &network,
        std::shared_ptr<SubjectsRemoteSource> remote = std::make_shared<SubjectsRemoteSource>());

    QCoro::Task<QList<Subject>> getSubjects();
    // The subject as stored: an empty id is replaced by a new UUID; online, the backend's copy.
    QCoro::Task<Subject> addSubject(Subject subject);
    QCoro::Task<> updateSubject(Subject subject);
    QCoro::Task<> deleteSubject(QString id);

    // The cached list; when it is empty, the local table's subjects, cached from then on.
    QList<Subject> getOfflineSubjects();
    // Writes the subject's local row for this centre; a failure is only logged.
    void _saveToDrift(const Subject &subject, bool synced);
    void _deleteFromDrift(const QString &id);

private:
    // The database registered in the service locator, or none.
    static std::shared_ptr<AppDatabase> _localDatabase();
    // The unsynced local subjects found in `local` and missing from `fetched`, appended to it.
    QList<Subject> _appendUnsynced(QList<Subject> fetched, const QList<Subject> &local) const;

    NetworkMonitor &m_network;
    std::shared_ptr<SubjectsRemoteSource> m_remote;
    SubjectsLocalSource m_local;
    LocalRecords<Subject, SubjectsTable> m_records;
};
