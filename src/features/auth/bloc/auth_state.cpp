/*
 * Makes, compares and names authentication states. A new state is derived from an old one with
 * copyWith(), which leaves the old one untouched, and equality looks at the content of every
 * field.
 */
#include "features/auth/bloc/auth_state.h"

namespace {

bool sameUser(const std::optional<AuthUser> &a, const std::optional<AuthUser> &b)
{
    // Once this test is passed, both users are present or both are missing, so checking one of
    // them below is enough before reading either.
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->id == b->id && a->email == b->email && a->phone == b->phone
        && a->userMetadata == b->userMetadata && a->appMetadata == b->appMetadata && a->raw == b->raw;
}

} // namespace

AuthState AuthState::copyWith(AuthStatus newStatus, std::optional<AuthUser> newUser,
    std::optional<QJsonObject> newUserData, std::optional<QString> newErrorMessage,
    std::optional<QString> newSuccessMessage) const
{
    AuthState next;
    // Taking an authenticated state to loading this way keeps its user and user data but drops its
    // messages. Passing nullopt for the user therefore means "keep", not "clear".
    next.status = newStatus;
    next.user = newUser ? std::move(newUser) : user;
    next.userData = newUserData ? std::move(newUserData) : userData;
    next.errorMessage = std::move(newErrorMessage);
    next.successMessage = std::move(newSuccessMessage);
    return next;
}

bool AuthState::operator==(const AuthState &other) const
{
    return status == other.status && sameUser(user, other.user) && userData == other.userData
        && errorMessage == other.errorMessage && successMessage == other.successMessage;
}

QString toString(AuthStatus status)
{
    // There is no default case, which lets a compiler warn when a new status is not handled. The
    // return after the switch is reached only by a value outside the enum.
    switch (status) {
    case AuthStatus::initial:
        return QStringLiteral("AuthStatus.initial");
    case AuthStatus::loading:
        return QStringLiteral("AuthStatus.loading");
    case AuthStatus::authenticated:
        return QStringLiteral("AuthStatus.authenticated");
    case AuthStatus::unauthenticated:
        return QStringLiteral("AuthStatus.unauthenticated");
    case AuthStatus::pendingApproval:
        return QStringLiteral("AuthStatus.pendingApproval");
    case AuthStatus::error:
        return QStringLiteral("AuthStatus.error");
    }
    return {};
}
