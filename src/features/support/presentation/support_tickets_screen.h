#pragma once

#include <QList>
#include <QWidget>

#include "features/support/bloc/support_tickets_cubit.h"
#include "shared/widgets/redraw_focus.h"

class AppButton;
class EmptyState;
class LoadingIndicator;
class QScrollArea;
class QVBoxLayout;

// The centre's support tickets, newest first, with the button that opens a new one. Works
// offline from the cached list.
class SupportTicketsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportTicketsScreen)
public:
    explicit SupportTicketsScreen(SupportRepository &repository, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void render(const SupportTicketsState &state);
    void openCreateDialog();
    void openTicket(const QString &ticketId);
    void placeNewTicketButton();

    SupportRepository &m_repository;
    SupportTicketsCubit m_cubit;
    LoadingIndicator *m_loading = nullptr;
    EmptyState *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cards = nullptr;
    AppButton *m_newTicket = nullptr;
    QList<SupportTicket> m_shown;
    // A list read again (on coming back from a ticket) draws its cards anew under the keyboard.
    RedrawFocus m_focus;
};
