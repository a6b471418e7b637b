/*
 * Runs one ticket's conversation: fetching it, sending a reply, and fetching again so the reply
 * shows. Fetches are numbered, and an overtaken one ends silently, leaving `loading` to the newer
 * one.
 */
#include "features/support/bloc/ticket_chat_cubit.h"

#include <QPointer>

#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/support/data/support_repository.h"
#include "platform/async.h"

namespace {

QString signedInUserId()
{
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    return user ? user->id : QString();
}

} // namespace

TicketChatCubit::TicketChatCubit(SupportRepository &repository, QString ticketId, QObject *parent)
    : Cubit(TicketChatState {}, parent)
    , m_repository(repository)
    , m_ticketId(std::move(ticketId))
{
}

void TicketChatCubit::fetch()
{
    Async::start(_fetch());
}

void TicketChatCubit::send(const QString &text)
{
    const QString reply = text.trimmed();
    // While `sending` is set, further replies are dropped, not queued.
    if (reply.isEmpty() || state().sending)
        return;
    Async::start(_send(reply));
}

QCoro::Task<> TicketChatCubit::_fetch()
{
    const QPointer<TicketChatCubit> alive(this);
    const int generation = ++m_generation;
    TicketChatState loading = state();
    loading.loading = true;
    emitState(std::move(loading));
    try {
        QCoro::Task<TicketDetails> reading = m_repository.getTicketDetails(m_ticketId);
        TicketDetails details = co_await std::move(reading);
        if (!alive || generation != m_generation)
            co_return;
        // The state is read again after the wait, since `sending` may have changed meanwhile; an
        // earlier copy would undo that.
        TicketChatState next = state();
        next.loading = false;
        next.details = std::move(details);
        // Stored together with the details, so both change in one emission.
        next.ownUserId = signedInUserId();
        emitState(std::move(next));
        emit fetched();
    } catch (...) {
        if (!alive || generation != m_generation)
            co_return;
        const QString error = UserFacingError::current();
        TicketChatState next = state();
        next.loading = false;
        emitState(std::move(next));
        emit fetchFailed(error);
    }
}

QCoro::Task<> TicketChatCubit::_send(QString text)
{
    const QPointer<TicketChatCubit> alive(this);
    _setSending(true);
    try {
        QCoro::Task<> sending = m_repository.addTicketReply(text, m_ticketId);
        co_await std::move(sending);
        if (!alive)
            co_return;
        emit replySent();
        // _fetch handles its own errors, so a failed refetch is reported as fetchFailed and not as
        // a failed reply. `sending` stays set until the refetch ends.
        QCoro::Task<> refetch = _fetch();
        co_await std::move(refetch);
    } catch (...) {
        if (!alive)
            co_return;
        emit sendFailed(UserFacingError::current());
    }
    // The refetch also returns normally when the cubit was destroyed meanwhile, hence one more
    // check.
    if (alive)
        _setSending(false);
}

void TicketChatCubit::_setSending(bool sending)
{
    TicketChatState next = state();
    next.sending = sending;
    emitState(std::move(next));
}
