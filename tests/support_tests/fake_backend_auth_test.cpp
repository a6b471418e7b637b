/*
 * Checks the sign-in side of the fake backend over real HTTP requests: password, refresh and code
 * exchanges, sign-up, recovery, reading and changing the user, and sign-out. Tests set up users
 * directly on the fake, send requests through the fixture's helpers, then compare both the answer
 * and the fake's own state. Times come from a test clock that stands still until a test advances
 * it, so expiry can be checked to the second.
 */
#include "support/fake_backend.h"

#include <QCryptographicHash>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support_tests/raw_http.h"

namespace {

// A fixed start in UTC makes the expected expiry times exact, whatever the machine's time zone or
// the date of the run.
const QDateTime kStart(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);

// The members are built in the order they are declared: the test clock is in place before the
// backend starts, and the client comes last because it needs the backend. They are destroyed in
// reverse, so the clock outlives both.
class FakeAuthTest : public ::testing::Test
{
protected:
    RawAnswer signIn(const QString &email, const QString &password)
    {
        return http.send("POST", "/auth/v1/token", { { "grant_type", "password" } },
            QJsonObject { { "email", email }, { "password", password } });
    }
    RawAnswer refresh(const QString &refreshToken)
    {
        return http.send("POST", "/auth/v1/token", { { "grant_type", "refresh_token" } },
            QJsonObject { { "refresh_token", refreshToken } });
    }
    // Sends as a given user through a client of its own, so that the token does not stay behind on
    // `http`, which goes on sending the anon key. The body defaults to Undefined, which keeps "no
    // body given" apart from a JSON null.
    RawAnswer asUser(const QString &token, const QString &method, const QString &path,
        const QJsonValue &body = QJsonValue(QJsonValue::Undefined), const QueryItems &query = {})
    {
        RawHttp client(fake);
        client.bearer = token;
        return client.send(method, path, query, body);
    }

    ScopedTestClock clock { kStart };
    FakeBackend fake;
    RawHttp http { fake };
};

TEST_F(FakeAuthTest, SignsInWithAPasswordAndGivesASessionOnTheTestClock)
{
    // The address is registered with capitals and used in small letters below: sign-in ignores
    // case, and the session reports the small-letter form.
    const QString id = fake.createUser("Teacher@Example.com", "secret1",
        QJsonObject { { "full_name", "منى" } }, QJsonObject { { "role", "center_admin" } });
    const RawAnswer answer = signIn("teacher@example.com", "secret1");
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const QJsonObject session = answer.json().toObject();
    EXPECT_EQ(session["token_type"].toString(), "bearer");
    EXPECT_EQ(session["expires_in"].toInt(), 3600);
    // With the clock standing at 10:00:00, a lifetime of 3600 seconds must give exactly 11:00:00;
    // any use of the real time would show here.
    EXPECT_EQ(session["expires_at"].toInteger(), kStart.toSecsSinceEpoch() + 3600);
    EXPECT_FALSE(session["refresh_token"].toString().isEmpty());
    const QJsonObject user = session["user"].toObject();
    EXPECT_EQ(user["id"].toString(), id);
    EXPECT_EQ(user["email"].toString(), "teacher@example.com");
    // The whole object is compared, so an extra key would fail the test; of app_metadata only the
    // role is checked.
    EXPECT_EQ(user["user_metadata"].toObject(), (QJsonObject { { "full_name", "منى" } }));
    EXPECT_EQ(user["app_metadata"].toObject()["role"].toString(), "center_admin");
    EXPECT_EQ(fake.userIdForToken(session["access_token"].toString()), id);
    EXPECT_TRUE(fake.isAccessTokenValid(session["access_token"].toString()));
}

TEST_F(FakeAuthTest, RefusesBadSignIns)
{
    fake.createUser("a@b.co", "secret1");
    // The last argument leaves the address unconfirmed, which the third case needs: its password
    // is right, and the sign-in is still refused.
    fake.createUser("new@b.co", "secret1", {}, {}, false);
    // A wrong password and an unknown address must give the same code and message, so the answer
    // does not tell which addresses are registered.
    const struct
    {
        const char *name;
        QString email;
        QString password;
        const char *errorCode;
        const char *message;
    } cases[] = {
        { "wrong password", "a@b.co", "secret2", "invalid_credentials", "Invalid login credentials" },
        { "unknown user", "x@b.co", "secret1", "invalid_credentials", "Invalid login credentials" },
        { "unconfirmed address", "new@b.co", "secret1", "email_not_confirmed", "Email not confirmed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RawAnswer answer = signIn(c.email, c.password);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.json()["error_code"].toString(), c.errorCode);
        EXPECT_EQ(answer.json()["msg"].toString(), c.message);
    }
}

TEST_F(FakeAuthTest, RefreshTokensWorkOnce)
{
    const QString id = fake.createUser("a@b.co", "secret1");
    const QJsonObject first = signIn("a@b.co", "secret1").json().toObject();
    // The clock takes milliseconds: 600'000 is 600 seconds. The renewed session counts its 3600
    // seconds from that moment, so it expires 4200 seconds after the start, not 3600.
    clock->advance(600'000);

    const RawAnswer renewed = refresh(first["refresh_token"].toString());
    ASSERT_EQ(renewed.status, 200);
    const QJsonObject second = renewed.json().toObject();
    EXPECT_EQ(second["expires_at"].toInteger(), kStart.toSecsSinceEpoch() + 600 + 3600);
    EXPECT_NE(second["refresh_token"], first["refresh_token"]);
    EXPECT_EQ(fake.userIdForToken(second["access_token"].toString()), id);

    // The first exchange used this token up. A spent token and one that was never issued are both
    // refused, but with different messages, so the backend has to remember the spent ones.
    const RawAnswer reused = refresh(first["refresh_token"].toString());
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.json()["msg"].toString(), "Invalid Refresh Token: Already Used");

    const RawAnswer unknown = refresh("never-issued");
    EXPECT_EQ(unknown.json()["msg"].toString(), "Invalid Refresh Token: Refresh Token Not Found");
    // Neither refused attempt may end the session: the token from the good renewal still works.
    EXPECT_TRUE(fake.isRefreshTokenUsable(second["refresh_token"].toString()));
}

TEST_F(FakeAuthTest, AccessTokensExpireOnTheTestClock)
{
    // In seconds, and set before the sign-in so that the token below is issued with it.
    fake.setAccessTokenLifetime(60);
    fake.createUser("a@b.co", "secret1");
    fake.table("students");
    const QString token = signIn("a@b.co", "secret1").json()["access_token"].toString();
    EXPECT_EQ(asUser(token, "GET", "/auth/v1/user").status, 200);
    EXPECT_EQ(asUser(token, "GET", "/rest/v1/students").status, 200);

    // Moves exactly to the end of the 60 seconds. The token must already be refused there, so it
    // is valid while the time is less than its expiry and not at the expiry itself.
    clock->advance(60'000);
    const RawAnswer user = asUser(token, "GET", "/auth/v1/user");
    EXPECT_EQ(user.status, 401);
    EXPECT_EQ(user.json()["error_code"].toString(), "bad_jwt");
    // The same expired token is refused with different codes: bad_jwt from the auth routes,
    // PGRST303 from the table routes. A client has to know both.
    const RawAnswer rest = asUser(token, "GET", "/rest/v1/students");
    EXPECT_EQ(rest.status, 401);
    EXPECT_EQ(rest.json()["code"].toString(), "PGRST303");
    EXPECT_FALSE(fake.isAccessTokenValid(token));
    // The refused table read is the last request recorded, and it must carry no user: an expired
    // token does not identify its owner.
    EXPECT_EQ(fake.requests().last().userId, QString());
}

TEST_F(FakeAuthTest, ReadsAndUpdatesTheUser)
{
    const QString id
        = fake.createUser("a@b.co", "secret1", QJsonObject { { "full_name", "Old" }, { "phone", "1" } });
    const QString token = signIn("a@b.co", "secret1").json()["access_token"].toString();

    const RawAnswer read = asUser(token, "GET", "/auth/v1/user");
    EXPECT_EQ(read.json()["id"].toString(), id);

    // New data is merged into the stored data key by key, and null removes a key. From full_name
    // "Old" and phone "1" this leaves full_name "New" alone; the exact comparison below would also
    // catch a phone kept as null.
    const QJsonObject data { { "full_name", "New" }, { "phone", QJsonValue::Null } };
    const RawAnswer updated
        = asUser(token, "PUT", "/auth/v1/user", QJsonObject { { "password", "secret2" }, { "data", data } });
    ASSERT_EQ(updated.status, 200);
    EXPECT_EQ(updated.json()["user_metadata"].toObject(), (QJsonObject { { "full_name", "New" } }));
    EXPECT_TRUE(fake.checkPassword("a@b.co", "secret2"));

    // Three characters, under the minimum of six.
    const RawAnswer weak = asUser(token, "PUT", "/auth/v1/user", QJsonObject { { "password", "123" } });
    EXPECT_EQ(weak.status, 422);
    EXPECT_EQ(weak.json()["msg"].toString(), "Password should be at least 6 characters");

    EXPECT_EQ(http.send("GET", "/auth/v1/user").status, 403); // the anon key is nobody
}

TEST_F(FakeAuthTest, SignOutEndsTheSessionAndItsRefreshTokens)
{
    fake.createUser("a@b.co", "secret1");
    const QJsonObject session = signIn("a@b.co", "secret1").json().toObject();
    const RawAnswer out
        = asUser(session["access_token"].toString(), "POST", "/auth/v1/logout", QJsonObject());
    EXPECT_EQ(out.status, 204);
    // The refresh token is reported as not found, not as already used: sign-out removes it instead
    // of marking it spent.
    EXPECT_EQ(refresh(session["refresh_token"].toString()).json()["msg"].toString(),
        "Invalid Refresh Token: Refresh Token Not Found");
    // The access token has not run out, as the clock has not moved. It is refused because its
    // session is gone, hence session_not_found and not the bad_jwt of an expired token.
    EXPECT_EQ(
        asUser(session["access_token"].toString(), "GET", "/auth/v1/user").json()["error_code"].toString(),
        "session_not_found");
}

TEST_F(FakeAuthTest, SignsUpWithASessionOrWithAConfirmationMail)
{
    QJsonObject created;
    // The callback writes to a local of this test by reference, so sign-ups have to stay within
    // the test's body.
    fake.onSignUp([&](const QJsonObject &user) { created = user; });
    const RawAnswer atOnce = http.send("POST", "/auth/v1/signup", {},
        QJsonObject { { "email", "t@b.co" }, { "password", "secret1" },
            { "data", QJsonObject { { "role", "center_admin" } } } });
    ASSERT_EQ(atOnce.status, 200);
    EXPECT_FALSE(atOnce.json()["access_token"].toString().isEmpty());
    EXPECT_EQ(atOnce.json()["user"]["user_metadata"]["role"].toString(), "center_admin");
    EXPECT_EQ(created["email"].toString(), "t@b.co");

    // Stays off for the rest of the test. From here a sign-up gives no session until its address
    // is confirmed.
    fake.setSignUpConfirmsAtOnce(false);
    // With the method "plain" the challenge is the verifier itself, so the exchange below sends
    // the same word back.
    const RawAnswer later = http.send("POST", "/auth/v1/signup", {},
        QJsonObject { { "email", "u@b.co" }, { "password", "secret1" }, { "code_challenge", "verifier" },
            { "code_challenge_method", "plain" } });
    ASSERT_EQ(later.status, 200);
    EXPECT_FALSE(later.json().toObject().contains("access_token"));
    // Without a session the answer is the user itself, so the address is at the top level and not
    // under "user".
    EXPECT_EQ(later.json()["email"].toString(), "u@b.co");
    // One mail after two sign-ups: the one confirmed at once sent none.
    ASSERT_EQ(fake.mails().size(), 1);
    EXPECT_EQ(fake.mails().first().kind, "signup");
    EXPECT_EQ(signIn("u@b.co", "secret1").json()["error_code"].toString(), "email_not_confirmed");
    // Following the mail's link confirms the address and opens a session.
    const RawAnswer confirmed = http.send("POST", "/auth/v1/token", { { "grant_type", "pkce" } },
        QJsonObject { { "auth_code", fake.mails().first().authCode }, { "code_verifier", "verifier" } });
    EXPECT_EQ(confirmed.status, 200);
    EXPECT_EQ(signIn("u@b.co", "secret1").status, 200);

    const struct
    {
        const char *name;
        QString email;
        QString password;
        int status;
        const char *message;
    } cases[] = {
        { "an address already registered", "T@b.co", "secret1", 422, "User already registered" },
        { "a short password", "v@b.co", "12345", 422, "Password should be at least 6 characters" },
        { "no address", "not-an-address", "secret1", 400,
            "Unable to validate email address: invalid format" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RawAnswer answer = http.send(
            "POST", "/auth/v1/signup", {}, QJsonObject { { "email", c.email }, { "password", c.password } });
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.json()["msg"].toString(), c.message);
    }
}

TEST_F(FakeAuthTest, ExchangesARecoveryCodeWithItsVerifier)
{
    const QString id = fake.createUser("a@b.co", "secret1");
    // The verifier has 57 characters; the PKCE standard asks for at least 43.
    const QByteArray verifier = "a-verifier-of-more-than-forty-three-characters-0123456789";
    const QByteArray hash = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256);
    // An s256 challenge is the SHA-256 of the verifier in URL-safe base64 without padding: 32
    // bytes give 43 characters. Padding or the standard alphabet would give a text that does not
    // match.
    const QString challenge
        = QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const RawAnswer sent = http.send("POST", "/auth/v1/recover", {},
        QJsonObject {
            { "email", "a@b.co" }, { "code_challenge", challenge }, { "code_challenge_method", "s256" } });
    EXPECT_EQ(sent.status, 200);
    EXPECT_EQ(sent.json().toObject(), QJsonObject());
    // An unknown address gets the same status as a known one. The difference shows only in the
    // mails, which must still number one.
    EXPECT_EQ(
        http.send("POST", "/auth/v1/recover", {}, QJsonObject { { "email", "nobody@b.co" } }).status, 200);
    ASSERT_EQ(fake.mails().size(), 1);
    const FakeMail mail = fake.mails().first();
    EXPECT_EQ(mail.kind, "recovery");
    EXPECT_EQ(mail.userId, id);

    const auto exchange = [&](const QString &code, const QString &codeVerifier) {
        return http.send("POST", "/auth/v1/token", { { "grant_type", "pkce" } },
            QJsonObject { { "auth_code", code }, { "code_verifier", codeVerifier } });
    };
    // A wrong verifier must not use up the code: the next exchange sends the same code with the
    // right verifier and succeeds.
    EXPECT_EQ(exchange(mail.authCode, "wrong").json()["error_code"].toString(), "bad_code_verifier");
    const RawAnswer session = exchange(mail.authCode, QString::fromLatin1(verifier));
    ASSERT_EQ(session.status, 200);
    EXPECT_EQ(session.json()["user"]["id"].toString(), id);
    // The successful exchange spent the code, so even the right verifier now finds nothing.
    EXPECT_EQ(exchange(mail.authCode, QString::fromLatin1(verifier)).status, 404);
}

} // namespace
