#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "platform/bloc.h"
#include "shared/models/auth_models.h"

class SettingsRepository;

struct UsersState
{
    bool loading = true;
    // Newest first, as the data layer reads them.
    QList<CenterUser> users;
    // Why the last load failed; the page shows it in place of the list until the next load.
    std::optional<QString> error;

    bool operator==(const UsersState &) const = default;
};

// What the add dialog found wrong with its entries: each field's message, none when it is filled.
struct NewUserCheck
{
    std::optional<QString> fullName;
    std::optional<QString> phone;

    bool isValid() const { return !fullName && !phone; }
};

// A staff account just made: what its owner needs to sign in, shown once and never kept.
struct CreatedStaffAccount
{
    QString fullName;
    QString phone;
    QString role;
    QString initialPassword;
};

// The staff users page's flow: the centre's staff accounts through the settings data layer (its
// cache serves a second opening within five minutes) and the creation of new ones, online only.
class UsersCubit final : public Cubit<UsersState>
{
    Q_OBJECT
public:
    explicit UsersCubit(SettingsRepository &repository, QObject *parent = nullptr);

    void fetchUsers();
    // Checks the entries (a name or phone of blanks is empty) and, when they pass, creates the
    // account; gives the check so that the dialog shows it or closes.
    NewUserCheck addUser(const QString &fullName, const QString &phone, const QString &role);

signals:
    void userAdded(const CreatedStaffAccount &account);
    // The account was not made; the list stays as it was.
    void addFailed(const QString &error);

private:
    QCoro::Task<> _fetchUsers();
    QCoro::Task<> _addUser(QString fullName, QString phone, QString role);

    SettingsRepository &m_repository;
    int m_generation = 0;
};
