#pragma once

#include "platform/secure_store.h"

// The in-memory credential store, counting the reads that reach it: a desktop's secret service
// answers each one with a round trip, or an unlock prompt.
class CountingSecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        return memory.read(std::move(key));
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        return memory.write(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override { return memory.remove(std::move(key)); }

    MemorySecureStore memory;
    int reads = 0;
};
