/*
 * Reads the ticket list into the state, keeping the tickets already there while a load runs and
 * after one fails. Loads may overlap; a counter lets only the newest one report.
 */
#include "features/support/bloc/support_tickets_cubit.h"

#include <QPointer>

#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "features/support/data/support_repository.h"
#include "platform/async.h"

SupportTicketsCubit::SupportTicketsCubit(SupportRepository &repository, QObject *parent)
    : Cubit(SupportTicketsState {}, parent)
    , m_repository(repository)
{
}

void SupportTicketsCubit::load()
{
    Async::start(_load());
}

QCoro::Task<> SupportTicketsCubit::_load()
{
    const QPointer<SupportTicketsCubit> alive(this);
    // If a second load starts while the first waits, m_generation is 2 and the first, holding 1,
    // ends without changing the state or signalling an error.
    const int generation = ++m_generation;
    emitState({ true, state().tickets });
    try {
        QCoro::Task<QList<SupportTicket>> reading = m_repository.getCenterTickets();
        QList<SupportTicket> tickets = co_await std::move(reading);
        if (!alive || generation != m_generation)
            co_return;
        emitState({ false, std::move(tickets) });
    } catch (...) {
        if (!alive || generation != m_generation)
            co_return;
        const QString error = UserFacingError::current();
        emitState({ false, state().tickets });
        emit loadFailed(error);
    }
}
