/*
 * Drives the inbox's loading flag: each load raises it and starts a timer whose timeout lowers it.
 */
#include "features/messages/bloc/messages_cubit.h"

MessagesCubit::MessagesCubit(QObject *parent)
    : Cubit(MessagesState {}, parent)
{
    connect(&m_loading, &ClockTimer::timeout, this, [this] { emitState(MessagesState { false }); });
    load();
}

void MessagesCubit::load()
{
    emitState(MessagesState { true });
    m_loading.start(loadingMs, false);
}
