/*
 * Checks how the current centre is found and what happens when there is none. The id saved under
 * selected_center_id is taken first, then center_id and default_center_id from the signed-in
 * user's metadata. The require() form returns the same id or throws NoCenterException with the
 * caller's text. Store and sign-in outlive a single case, so each case sets both up again.
 */
#include "core/providers/center_scope.h"

#include <QJsonObject>

#include <functional>

#include <gtest/gtest.h>

#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"

namespace {

// The client is built on the fake backend, so fake must be declared before backend: members are
// constructed in order of declaration and destroyed in reverse.
class CenterScopeTest : public ::testing::Test
{
protected:
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
};

} // namespace

TEST_F(CenterScopeTest, TakesTheSavedCentreThenTheUsersMetadata)
{
    const QJsonObject absent;
    // Only a non-empty string counts as an id. An empty text or the number 7 is passed over and
    // the next source is tried, so center_id 7 with default_center_id d1 gives d1, while 7 alone
    // gives no centre.
    const struct
    {
        const char *name;
        std::optional<QString> saved;
        QJsonObject metadata;
        std::optional<QString> centre;
    } cases[] = {
        { "a saved centre wins", "c2", { { "center_id", "c1" } }, "c2" },
        { "a saved centre without metadata", "c2", absent, "c2" },
        { "an empty saved id", "", { { "center_id", "c1" } }, "c1" },
        { "nothing saved", std::nullopt, { { "center_id", "c1" } }, "c1" },
        { "empty metadata", "", { { "center_id", "" } }, std::nullopt },
        { "no metadata", "", absent, std::nullopt },
        { "a number", "", { { "center_id", 7 } }, std::nullopt },
        { "the default centre after an empty one", "", { { "center_id", "" }, { "default_center_id", "d1" } },
            "d1" },
        { "the default centre after a number", "", { { "center_id", 7 }, { "default_center_id", "d1" } },
            "d1" },
    };
    int account = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The metadata is set when the account is created, so each case needs its own account:
        // user1, user2 and so on.
        const QString email = QStringLiteral("user%1@center.test").arg(++account);
        fake.createUser(email, "secret1", c.metadata);
        await(SupabaseClientManager::auth().signInWithPassword(email, "secret1"));
        // Removing the key first keeps the id of the previous case from leaking into one that
        // saves nothing.
        KeyValueStore::instance().remove("selected_center_id");
        if (c.saved)
            KeyValueStore::instance().setString("selected_center_id", *c.saved);
        EXPECT_EQ(CenterScope::currentCenterId(), c.centre);
    }

    // With no user there is no metadata to fall back on, and the empty saved id does not count
    // either.
    await(SupabaseClientManager::auth().signOut());
    KeyValueStore::instance().setString("selected_center_id", "");
    EXPECT_EQ(CenterScope::currentCenterId(), std::nullopt) << "nobody signed in";
    KeyValueStore::instance().setString("selected_center_id", "c2");
    EXPECT_EQ(CenterScope::currentCenterId(), "c2") << "a saved centre needs nobody signed in";
}

TEST_F(CenterScopeTest, RequireGivesTheCentreOrFailsWithTheOperationsOwnText)
{
    KeyValueStore::instance().setString("selected_center_id", "c2");
    EXPECT_EQ(CenterScope::require(), "c2");

    // Nobody is signed in during this test, so without the saved id no source is left.
    KeyValueStore::instance().remove("selected_center_id");
    const struct
    {
        const char *name;
        std::function<QString()> require;
        const char *what;
        const char *message;
    } cases[] = {
        { "the usual text", [] { return CenterScope::require(); }, "Center ID not found",
            "Center ID not found" },
        { "an operation's own text",
            [] { return CenterScope::require(QStringLiteral("Center ID غير موجود")); }, "Center ID غير موجود",
            "Center ID غير موجود" },
        { "the message form",
            [] {
                // The message form changes only what(), which gains the prefix "Exception: ". The
                // text from message() stays as the caller gave it.
                return CenterScope::require(
                    QStringLiteral("السنتر غير معرف"), NoCenterException::Form::Message);
            },
            "Exception: السنتر غير معرف", "السنتر غير معرف" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.require();
            // Reached only if require() returned. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "no centre must fail";
        } catch (const NoCenterException &missing) {
            EXPECT_STREQ(missing.what(), c.what);
            EXPECT_EQ(missing.message(), QString::fromUtf8(c.message));
        }
    }
}
