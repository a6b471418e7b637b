#pragma once

#include <QList>
#include <QString>

#include "features/support/domain/support_ticket.h"
#include "platform/bloc.h"

class SupportRepository;

struct SupportTicketsState
{
    bool loading = true;
    QList<SupportTicket> tickets; // newest first

    bool operator==(const SupportTicketsState &) const = default;
};

// The centre's ticket list: loaded when the list opens and again after a ticket was opened (the
// repository then asks the backend, the cached list being no longer fresh).
class SupportTicketsCubit final : public Cubit<SupportTicketsState>
{
    Q_OBJECT
public:
    explicit SupportTicketsCubit(SupportRepository &repository, QObject *parent = nullptr);

    void load();

signals:
    // The load failed with this text; the list stays as it was.
    void loadFailed(const QString &error);

private:
    QCoro::Task<> _load();

    SupportRepository &m_repository;
    int m_generation = 0;
};
