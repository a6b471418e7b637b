#pragma once

#include <QWidget>

#include "features/messages/bloc/messages_cubit.h"

class QStackedWidget;

// The messages inbox, a page of the shell: a title with a refresh button, and below it the empty
// inbox once its short load is over.
class MessagesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessagesScreen)
public:
    explicit MessagesScreen(QWidget *parent = nullptr);

    MessagesCubit &cubit() { return m_cubit; }

private:
    void render(const MessagesState &state);

    MessagesCubit m_cubit;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
};
