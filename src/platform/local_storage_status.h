#pragma once

#include <QString>

#include <optional>

#include "platform/change_notifier.h"

// Whether this machine keeps what the program writes. The first write that the machine itself
// refused (a read-only file or folder, a full or failing disk), in the local database or in the
// preferences file, is kept here so that the shell can say once, in words, that changes cannot be
// saved and why. It stays until the program ends: a store that refused one write is not trusted
// with the next. One per process.
class LocalStorageStatus final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalStorageStatus)
public:
    enum class Store {
        database,
        preferences,
    };
    enum class Cause {
        noPermission, // the file or its folder may not be written
        diskFull,
        diskError, // the disk refused the write for another reason
    };
    struct Problem
    {
        Store store = Store::database;
        Cause cause = Cause::diskError;
        QString path;
        QString detail; // the storage layer's own words
    };

    static LocalStorageStatus &instance();
    // Forgets the problem (tests).
    static void reset();

    const std::optional<Problem> &problem() const { return m_problem; }
    // Keeps the first problem and prints it; later ones add nothing.
    void report(const Problem &problem);

private:
    LocalStorageStatus() = default;

    std::optional<Problem> m_problem;
};
