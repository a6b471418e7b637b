#pragma once

#include <variant>

#include "features/reports/bloc/audit_log_state.h"
#include "platform/bloc.h"

class CenterProvider;
class ReportsRepository;

// Reads the centre's audit trail: the screen sends it when it opens and from the error body's retry.
struct LoadAuditLogs
{
};

using AuditLogEvent = std::variant<LoadAuditLogs>;

// The audit log screen's state holder. The trail is for managers only: the holder asks the
// centre context once, when it is made, and for anyone else refuses and never reads. A read
// without a centre fails like a failed request.
class AuditLogBloc final : public Bloc<AuditLogEvent, AuditLogState>
{
    Q_OBJECT
public:
    // `repository` and `center` must outlive the holder.
    AuditLogBloc(ReportsRepository &repository, CenterProvider &center, QObject *parent = nullptr);

private:
    QCoro::Task<> _loadLogs();

    ReportsRepository &m_repository;
    CenterProvider &m_center;
};
