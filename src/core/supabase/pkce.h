#pragma once

#include <QString>

// The proof-key code exchange: a random verifier kept by this machine, and the challenge derived
// from it that goes to the server with a sign-up or a password-reset request.
namespace Pkce {

// base64url of 48 random bytes, no padding (64 characters).
QString generateCodeVerifier();
// base64url(SHA-256(verifier)), no padding.
QString codeChallenge(const QString &verifier);

} // namespace Pkce
