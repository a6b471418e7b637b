#pragma once

#include "platform/bloc.h"
#include "platform/clock.h"

// What the messages inbox shows. The inbox has no source yet: it is always empty.
struct MessagesState
{
    bool loading = false;

    bool operator==(const MessagesState &other) const = default;
};

// The messages inbox's state holder: a load shows the loading indicator for a moment and then the
// empty inbox.
class MessagesCubit final : public Cubit<MessagesState>
{
    Q_OBJECT
public:
    static constexpr qint64 loadingMs = 500;

    // Loads at once.
    explicit MessagesCubit(QObject *parent = nullptr);

    void load();

private:
    ClockTimer m_loading;
};
