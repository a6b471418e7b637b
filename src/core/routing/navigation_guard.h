#pragma once

#include <QString>

#include <optional>

// What the guard needs of the sign-in state holder.
struct SignInSnapshot
{
    // A user is signed in to the backend.
    bool isSignedIn = false;
    // The holder is checking or changing the sign-in. It moves nobody: the signed-in user decides.
    bool isLoading = false;
    // A sign-in or sign-up has opened its session and not decided yet: another account's data may
    // still be on this machine until it is wiped on the way, so none of the new account's pages
    // shows before.
    bool isAccountSettingUp = false;
};

// What the guard needs of the centre context.
struct CenterSnapshot
{
    // A resolution of the user's centre has finished (from the server or the local cache).
    bool isInitialized = false;
    QString centerId;
    QString approvalStatus = QStringLiteral("approved");
    // The role the server resolved for the user in this centre.
    QString role = QStringLiteral("owner");

    bool hasCenter() const { return !centerId.isEmpty(); }
};

// Where a user may be, given the sign-in and the centre's state. Pure functions: the router runs
// them on every navigation and again whenever the sign-in or the centre context changes.
namespace NavigationGuard {

// One step: the location to go to instead, or nothing to stay.
std::optional<QString> redirect(
    const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center);

struct Step
{
    // Where to go instead; nothing to stay.
    std::optional<QString> to;
    // The user's role may not open the location.
    bool refusedToRole = false;
};
Step step(const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center);

// Where a navigation lands, and whether the role was refused an address on the way (the user is
// told so where they land).
struct Landing
{
    QString location;
    bool refusedToRole = false;
};
Landing land(const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center);

// Where a navigation to `location` lands: the guard's steps and the routes' own redirects applied
// until the location is stable.
QString resolve(const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center);

} // namespace NavigationGuard
