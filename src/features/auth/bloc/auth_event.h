#pragma once

#include <QString>

#include <variant>

// Asks whether a user is signed in (at start-up and after every backend sign-in or sign-out).
struct AuthCheckRequested
{
    bool operator==(const AuthCheckRequested &) const = default;
};

struct AuthLoginRequested
{
    QString email;
    QString password;
    QString loginType = QStringLiteral("center"); // the sign-in screen always sends "center"
    bool operator==(const AuthLoginRequested &) const = default;
};

struct AuthLogoutRequested
{
    bool operator==(const AuthLogoutRequested &) const = default;
};

struct AuthPasswordResetRequested
{
    QString email;
    bool operator==(const AuthPasswordResetRequested &) const = default;
};

struct AuthSignupRequested
{
    QString fullName;
    QString email;
    QString password;
    QString phone;
    QString centerType = QStringLiteral("individual");
    bool operator==(const AuthSignupRequested &) const = default;
};

using AuthEvent = std::variant<AuthCheckRequested, AuthLoginRequested, AuthLogoutRequested,
    AuthPasswordResetRequested, AuthSignupRequested>;
