/*
 * Drives the staff users page: loads the accounts into the state and creates new ones. The public
 * calls return at once and their coroutines report later, a load through the state and a creation
 * through userAdded or addFailed. Loads and creations share m_generation, by which a load that has
 * been overtaken recognises itself and drops its answer. A successful creation starts a new load,
 * so the list comes from the repository and is not patched here.
 */
#include "features/settings/bloc/users_cubit.h"

#include <QPointer>

#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/form_validators.h"
#include "features/settings/data/settings_repository.h"
#include "platform/async.h"
#include "platform/console.h"

UsersCubit::UsersCubit(SettingsRepository &repository, QObject *parent)
    : Cubit(UsersState {}, parent)
    , m_repository(repository)
{
}

void UsersCubit::fetchUsers()
{
    Async::start(_fetchUsers());
}

QCoro::Task<> UsersCubit::_fetchUsers()
{
    Console::print(QStringLiteral("🔘 UsersPage: _fetchUsers called"));
    const QPointer<UsersCubit> alive(this);
    // Each load takes its own number. If load 1 answers after load 2 has started, 1 no longer
    // equals m_generation and its result or error is dropped.
    const int generation = ++m_generation;
    // The old list stays in the state during the load, while the last error is cleared.
    emitState({ true, state().users, std::nullopt });
    try {
        Console::print(QStringLiteral("🔘 UsersPage: Calling Repository.getCenterUsers()"));
        QCoro::Task<QList<CenterUser>> reading = m_repository.getCenterUsers();
        QList<CenterUser> users = co_await std::move(reading);
        Console::print(QStringLiteral("🟢 UsersPage: Query successful. Records found: ")
            + QString::number(users.size()));
        if (!alive || generation != m_generation)
            co_return;
        emitState({ false, std::move(users), std::nullopt });
    } catch (...) {
        const QString error = BackendRequests::currentError();
        Console::print(QStringLiteral("🔴 UsersPage: Error in _fetchUsers: ") + error);
        if (!alive || generation != m_generation)
            co_return;
        emitState({ false, state().users, UserFacingError::current() });
    }
}

// The returned check covers the entries only; whether the account was made is known later, through
// the signals.
NewUserCheck UsersCubit::addUser(const QString &fullName, const QString &phone, const QString &role)
{
    Console::print(QStringLiteral("🔘 UsersPage: Add User submit pressed"));
    const NewUserCheck check { FormValidators::required(fullName), FormValidators::required(phone) };
    if (!check.isValid()) {
        Console::print(QStringLiteral("🔴 UsersPage: Form validation failed"));
        return check;
    }
    Console::print(QStringLiteral("🔘 UsersPage: Form validated. Submitting..."));
    Async::start(_addUser(fullName, phone, role));
    return check;
}

QCoro::Task<> UsersCubit::_addUser(QString fullName, QString phone, QString role)
{
    const QPointer<UsersCubit> alive(this);
    // A load still on its way would show the list from before the new account.
    ++m_generation;
    // The load just overtaken will no longer end the loading flag, so both outcomes below must:
    // success through fetchUsers, failure in the catch block.
    emitState({ true, state().users, state().error });
    try {
        QCoro::Task<QString> adding = m_repository.addCenterUser(fullName, phone, role);
        const QString password = co_await std::move(adding);
        Console::print(QStringLiteral("🟢 UsersPage: User insert successful"));
        if (!alive)
            co_return;
        emit userAdded({ fullName.trimmed(), phone.trimmed(), role, password });
        // Tested again because a slot connected to userAdded may have destroyed this holder.
        if (alive)
            fetchUsers();
    } catch (...) {
        const QString error = BackendRequests::currentError();
        Console::print(QStringLiteral("🔴 UsersPage: User insert failed: ") + error);
        if (!alive)
            co_return;
        // state().error belongs to the last load and is kept; the failed creation is told through
        // addFailed alone.
        emitState({ false, state().users, state().error });
        emit addFailed(UserFacingError::current());
    }
}
