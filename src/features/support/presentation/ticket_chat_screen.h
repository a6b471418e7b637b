#pragma once

#include <QPointer>
#include <QWidget>

#include "features/support/bloc/ticket_chat_cubit.h"

class AppButton;
class LoadingIndicator;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

// The conversation of one ticket with the box that answers it. A closed ticket can be read but
// not answered.
class TicketChatScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TicketChatScreen)
public:
    TicketChatScreen(SupportRepository &repository, QString ticketId, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void render(const TicketChatState &state);
    void showMessages(const TicketChatState &state);
    void fitBubbles();
    void scrollToNewest();

    TicketChatCubit m_cubit;
    QLabel *m_title = nullptr;
    LoadingIndicator *m_loading = nullptr;
    QWidget *m_body = nullptr;
    QFrame *m_banner = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_number = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_messages = nullptr;
    QFrame *m_replyArea = nullptr;
    QPlainTextEdit *m_reply = nullptr;
    AppButton *m_send = nullptr;
    std::optional<TicketDetails> m_shown;
    // The glide to the newest message, while it runs; the list may still grow under it.
    QPointer<QPropertyAnimation> m_glide;
};
