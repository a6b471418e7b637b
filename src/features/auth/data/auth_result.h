#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/supabase/auth_types.h"

// The outcome of a sign-in, sign-up or password reset: success, a centre still awaiting approval,
// or a failure with the text the screen shows.
struct AuthResult
{
    bool isSuccess = false;
    bool isPending = false;
    std::optional<QString> errorMessage;
    std::optional<AuthUser> user;
    // The user-data map: the profile row (or what the user's metadata gives), "center_id", "role"
    // and "center".
    std::optional<QJsonObject> userData;

    static AuthResult success(
        std::optional<AuthUser> user, std::optional<QJsonObject> userData = std::nullopt)
    {
        return AuthResult { true, false, std::nullopt, std::move(user), std::move(userData) };
    }
    static AuthResult pending(std::optional<AuthUser> user, std::optional<QJsonObject> userData)
    {
        return AuthResult { false, true, std::nullopt, std::move(user), std::move(userData) };
    }
    static AuthResult failure(QString message)
    {
        return AuthResult { false, false, std::move(message), std::nullopt, std::nullopt };
    }
};
