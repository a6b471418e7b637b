#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "features/support/domain/support_ticket.h"
#include "platform/bloc.h"

class SupportRepository;

struct TicketChatState
{
    bool loading = true;
    bool sending = false;
    // None until a fetch succeeds.
    std::optional<TicketDetails> details;
    // The signed-in user, whose messages are their own; empty when nobody is signed in.
    QString ownUserId;

    bool operator==(const TicketChatState &) const = default;
};

// One ticket's conversation: fetched when it opens and again after a reply was sent. A failed
// fetch keeps what was shown; a failed reply keeps the typed text (the screen clears it only on
// replySent).
class TicketChatCubit final : public Cubit<TicketChatState>
{
    Q_OBJECT
public:
    TicketChatCubit(SupportRepository &repository, QString ticketId, QObject *parent = nullptr);

    const QString &ticketId() const { return m_ticketId; }
    void fetch();
    // A reply of blanks alone sends nothing.
    void send(const QString &text);

signals:
    void fetched();
    void fetchFailed(const QString &error);
    void replySent();
    void sendFailed(const QString &error);

private:
    QCoro::Task<> _fetch();
    QCoro::Task<> _send(QString text);
    void _setSending(bool sending);

    SupportRepository &m_repository;
    QString m_ticketId;
    int m_generation = 0;
};
