/*
 * Checks the ids that AuthService keeps in the key-value store: reading and saving them, comparing
 * them with the signed-in user, finding the teacher id and stamping it on a centre's rows.
 * Sessions are opened through the auth client, after which each test arranges the stored keys and
 * backend rows it needs and calls one static method of the service. Results are read back from
 * three places: the store, the fake tables and the list of requests the backend received. Because
 * store, tables and request list last for a whole test, the loops reset what matters before each
 * case.
 */
#include "features/auth/data/auth_service.h"

#include <gtest/gtest.h>

#include "core/supabase/auth_client.h"
#include "features/auth/auth_test_fixture.h"
#include "platform/key_value_store.h"

namespace {

class SavedIdsTest : public AuthTest
{
protected:
    // Goes to the auth client, not through AuthService::signInWithEmail, so a session exists
    // without the service's own saving and cleaning steps having touched the keys under test.
    void signIn(const QString &email)
    {
        await(SupabaseClientManager::auth().signInWithPassword(email, password));
    }
};

} // namespace

TEST_F(SavedIdsTest, SavedCentreIdIsReadWithItsLogEntry)
{
    // Read before anything is saved, which puts the warning first in the log compared below.
    // Reading the user id adds no entry of its own, so five entries are expected for the four
    // calls.
    EXPECT_EQ(AuthService::getSavedCenterId(), std::nullopt);
    AuthService::_saveCenterIdToLocalStorage("c1", "u1");
    EXPECT_EQ(AuthService::getSavedCenterId(), "c1");
    EXPECT_EQ(AuthService::getSavedUserId(), "u1");

    EXPECT_EQ(logLines(),
        (QStringList {
            logLine(LogType::warning, "⚠️ لا يوجد Center ID محفوظ محلياً"),
            logLine(LogType::success, "💾 تم حفظ البيانات في التخزين المحلي"),
            logLine(LogType::database, "   🆔 User ID: u1"),
            logLine(LogType::database, "   🏢 Center ID: c1"),
            logLine(LogType::info, "📥 تم جلب Center ID من التخزين المحلي: c1"),
        }));
}

TEST_F(SavedIdsTest, AnotherUsersSavedIdsWipeEverythingLocal)
{
    const QString userId = addAccount("owner@center.test");
    const struct
    {
        const char *name;
        bool signedIn;
        std::optional<QString> savedUserId;
        bool expected;
        // Kept apart from `expected` because false has two meanings: with nobody signed in or
        // nothing saved the data stays, and only another user's id leads to a wipe.
        bool wiped;
    } cases[] = {
        { "nobody signed in", false, "someone-else", false, false },
        { "nothing saved", true, std::nullopt, false, false },
        { "the same user", true, userId, true, false },
        { "another user", true, "someone-else", false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn)
            signIn("owner@center.test");
        // Follows the sign-in, so that neither an earlier case nor the sign-in itself leaves keys
        // or rows behind. The student and the theme put in next are the two traces by which a wipe
        // is recognised.
        KeyValueStore::instance().clear();
        database->clearAllData();
        addLocalStudent();
        KeyValueStore::instance().setString("theme_mode", "dark");
        if (c.savedUserId)
            KeyValueStore::instance().setString("current_user_id", *c.savedUserId);

        EXPECT_EQ(await(AuthService::isCurrentUserSaved()), c.expected);
        EXPECT_EQ(localStudentCount(), c.wiped ? 0 : 1);
        // The theme has nothing to do with the account, so its absence shows that the whole store
        // was emptied and not just the id keys.
        EXPECT_EQ(KeyValueStore::instance().contains("theme_mode"), !c.wiped);
        await(SupabaseClientManager::auth().signOut());
    }
}

TEST_F(SavedIdsTest, TeacherIdComesFromTheSavedKeyElseTheTeachersTableElseANewRow)
{
    const QString userId = addAccount("teacher@center.test");
    signIn("teacher@center.test");
    FakeTable &teachers = fake.table("teachers");
    const struct
    {
        const char *name;
        std::optional<QString> saved;
        QJsonArray rows;
        bool expectNewRow;
        // False just for a usable saved id: that one must be answered from the store without
        // asking the teachers table.
        bool expectRequest;
    } cases[] = {
        { "saved", "t-saved", {}, false, false },
        { "saved as an empty text counts as absent", "",
            QJsonArray { QJsonObject { { "id", "t1" }, { "user_id", userId } } }, false, true },
        { "found in the teachers table", std::nullopt,
            QJsonArray { QJsonObject { { "id", "t1" }, { "user_id", userId } } }, false, true },
        { "a row without an id is no row", std::nullopt, QJsonArray { QJsonObject { { "user_id", userId } } },
            true, true },
        { "no row", std::nullopt, {}, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore::instance().remove("current_teacher_id");
        if (c.saved)
            KeyValueStore::instance().setString("current_teacher_id", *c.saved);
        teachers.setRows(c.rows);
        fake.clearRequests();

        const std::optional<QString> teacherId = await(AuthService::getTeacherId());

        ASSERT_TRUE(teacherId.has_value());
        // Wherever the id came from, it must end up under the saved key, so that the next call can
        // take the short way.
        EXPECT_EQ(KeyValueStore::instance().getString("current_teacher_id"), teacherId);
        if (!c.expectNewRow) {
            EXPECT_EQ(teacherId, c.saved && !c.saved->isEmpty() ? *c.saved : QString("t1"));
        }
        // A row without an id is left in place and a new one is added beside it, so that case ends
        // with 1 + 1 = 2 rows; the cases that find an id keep their count.
        EXPECT_EQ(teachers.count(), c.rows.size() + (c.expectNewRow ? 1 : 0));
        if (c.expectNewRow) {
            EXPECT_EQ(teachers.find("id", *teacherId)->value("user_id").toString(), userId);
        }
        EXPECT_EQ(fake.requestsTo("", "/rest/v1/teachers").isEmpty(), !c.expectRequest);
    }
}

TEST_F(SavedIdsTest, TeacherIdsArePatchedOnceAndOnlyInTheCentreTheUserAdministers)
{
    const QString userId = addAccount("owner@center.test");
    addCenter("c1", userId);
    addCenter("c2", "another-admin");
    for (const QString table : { "groups", "courses", "schedules" }) {
        // Each table gets one row that may be stamped and two that may not: one already has a
        // teacher, the other belongs to c2, a centre run by someone else.
        fake.table(table).setRows(QJsonArray {
            QJsonObject {
                { "id", table + "-free" }, { "center_id", "c1" }, { "teacher_id", QJsonValue::Null } },
            QJsonObject { { "id", table + "-taken" }, { "center_id", "c1" }, { "teacher_id", "t-other" } },
            QJsonObject {
                { "id", table + "-elsewhere" }, { "center_id", "c2" }, { "teacher_id", QJsonValue::Null } },
        });
    }
    signIn("owner@center.test");

    // A centre id that only the user's own keys name does not let the user stamp its rows.
    KeyValueStore::instance().setString("selected_center_id", "c2");
    await(AuthService::syncIndependentTeacherIds());
    EXPECT_TRUE(fake.requestsTo("PATCH", "/rest/v1/").isEmpty());
    // The mark would make later runs skip the centre, so it must not be set for a centre that was
    // refused.
    EXPECT_FALSE(KeyValueStore::instance().contains("teacher_ids_patched_c2"));
    EXPECT_EQ(fake.table("teachers").count(), 0)
        << "no teacher record made for a centre the user does not run";
    // Added after the count of zero above. With this row present, the next run finds t1 and has no
    // need to make a record.
    fake.table("teachers").insert(QJsonObject { { "id", "t1" }, { "user_id", userId } });

    KeyValueStore::instance().setString("selected_center_id", "c1");
    await(AuthService::syncIndependentTeacherIds());
    for (const QString table : { "groups", "courses", "schedules" }) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(fake.table(table).find("id", table + "-free")->value("teacher_id").toString(), "t1");
        EXPECT_EQ(fake.table(table).find("id", table + "-taken")->value("teacher_id").toString(), "t-other");
        EXPECT_TRUE(fake.table(table).find("id", table + "-elsewhere")->value("teacher_id").isNull());
    }
    QStringList patched;
    for (const FakeRequest &request : fake.requestsTo("PATCH", "/rest/v1/"))
        patched << request.path;
    // One request for each table, in this order: the free rows are patched by table and not one by
    // one.
    EXPECT_EQ(patched, (QStringList { "/rest/v1/groups", "/rest/v1/courses", "/rest/v1/schedules" }));
    EXPECT_EQ(KeyValueStore::instance().getBool("teacher_ids_patched_c1"), true);

    // Drops the three requests of the first run, so that an empty list afterwards speaks for the
    // second run alone.
    fake.clearRequests();
    await(AuthService::syncIndependentTeacherIds());
    EXPECT_TRUE(fake.requestsTo("PATCH", "/rest/v1/").isEmpty()) << "once per centre";
}

TEST_F(SavedIdsTest, AFailedPatchIsTriedAgainAtTheNextStart)
{
    const QString userId = addAccount("owner@center.test");
    addCenter("c1", userId);
    fake.table("teachers").insert(QJsonObject { { "id", "t1" }, { "user_id", userId } });
    // Creates the table empty, as the fixture does for its own tables, so that the request for
    // groups has something to reach.
    fake.table("groups");
    signIn("owner@center.test");
    KeyValueStore::instance().setString("selected_center_id", "c1");
    // Courses come second, so the failure strikes after groups were patched. A run that is half
    // done must not leave the mark, or the remaining tables would be skipped from then on.
    fake.failRoute("PATCH", "/rest/v1/courses", 500);

    await(AuthService::syncIndependentTeacherIds());

    EXPECT_FALSE(KeyValueStore::instance().contains("teacher_ids_patched_c1"));
    // Compares just the start, since the text of the error follows the colon.
    EXPECT_TRUE(logLines().last().startsWith(logLine(
        LogType::warning, "⚠️ [AuthService] فشل في مزامنة teacher_id السحابي: ")));
}
