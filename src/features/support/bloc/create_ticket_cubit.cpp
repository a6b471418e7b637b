/*
 * Holds the new-ticket form's choices and drives one submit at a time: the texts are trimmed and
 * checked, the state is emitted, and only then is the repository asked. The outcome leaves as a
 * signal, `opened` or `failed`.
 */
#include "features/support/bloc/create_ticket_cubit.h"

#include <QPointer>

#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "features/support/data/support_repository.h"
#include "platform/async.h"

CreateTicketCubit::CreateTicketCubit(SupportRepository &repository, QObject *parent)
    : Cubit(CreateTicketState {}, parent)
    , m_repository(repository)
{
}

void CreateTicketCubit::setCategory(const QString &category)
{
    CreateTicketState next = state();
    next.category = category;
    emitState(std::move(next));
}

void CreateTicketCubit::setPriority(const QString &priority)
{
    CreateTicketState next = state();
    next.priority = priority;
    emitState(std::move(next));
}

void CreateTicketCubit::submit(const QString &subject, const QString &description)
{
    if (state().submitting)
        return;
    Async::start(_submit(subject.trimmed(), description.trimmed()));
}

QCoro::Task<> CreateTicketCubit::_submit(QString subject, QString description)
{
    // Both flags are computed anew on each submit, so a field filled in since loses its mark.
    CreateTicketState checked = state();
    checked.subjectMissing = subject.isEmpty();
    checked.descriptionMissing = description.isEmpty();
    checked.submitting = !checked.subjectMissing && !checked.descriptionMissing;
    emitState(checked);
    if (!checked.submitting)
        co_return;

    // The cubit may be destroyed during the wait, so this is checked before any member is touched
    // again.
    const QPointer<CreateTicketCubit> alive(this);
    try {
        QCoro::Task<QString> opening
            = m_repository.openSupportTicket(checked.category, description, checked.priority, subject);
        const QString id = co_await std::move(opening);
        if (!alive)
            co_return;
        // `submitting` stays set after a success, so submit keeps refusing further calls.
        emit opened(id);
    } catch (...) {
        if (!alive)
            co_return;
        const QString error = UserFacingError::current();
        // Starts from the current state, not `checked`, to keep choices made during the wait.
        CreateTicketState next = state();
        next.submitting = false;
        emitState(std::move(next));
        emit failed(error);
    }
}
