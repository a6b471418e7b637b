#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/supabase/auth_types.h"

enum class AuthStatus {
    initial,
    loading,
    authenticated,
    unauthenticated,
    pendingApproval,
    error,
};

// What the screens know of the signed-in user. Immutable; equal when all five fields are equal.
struct AuthState
{
    AuthStatus status = AuthStatus::initial;
    std::optional<AuthUser> user;
    // The user-data map after an online check or a sign-in or sign-up; the cached centre row after
    // an offline check.
    std::optional<QJsonObject> userData;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;

    // A state with `status`: the user and user data are replaced only when given, the messages
    // are the given ones (none when not given).
    AuthState copyWith(AuthStatus newStatus, std::optional<AuthUser> newUser = std::nullopt,
        std::optional<QJsonObject> newUserData = std::nullopt,
        std::optional<QString> newErrorMessage = std::nullopt,
        std::optional<QString> newSuccessMessage = std::nullopt) const;

    bool isLoading() const { return status == AuthStatus::loading; }
    bool isAuthenticated() const { return status == AuthStatus::authenticated; }

    bool operator==(const AuthState &other) const;
};

// "AuthStatus.authenticated"; for test failure messages and logs.
QString toString(AuthStatus status);
