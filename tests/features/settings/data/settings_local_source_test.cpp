/*
 * Checks how price and staff lists are kept in the key-value store: the key a list goes under,
 * what a stored record holds, and what an unreadable entry reads as. The tests use the source's
 * own save and get methods, and also read or write raw text under the composed key. They share one
 * KeyValueStore instance with the code under test, and the signed-in user belongs to c1, so c1 is
 * the centre when nothing else names one.
 */
#include "features/settings/data/settings_local_source.h"

#include <QJsonDocument>

#include "features/settings/data/settings_data_fixture.h"

namespace {

using SettingsLocalSourceTest = SettingsDataTest;

} // namespace

TEST_F(SettingsLocalSourceTest, KeysAPriceListByTheGivenCentreElseByTheCurrentOne)
{
    // An empty string means different things by origin: as the given centre it is taken as it
    // stands and yields the bare key, while as the saved centre it is skipped in favour of the
    // user's c1.
    const struct
    {
        const char *name;
        std::optional<QString> saved;
        std::optional<QString> given;
        QString key;
    } cases[] = {
        { "the given centre wins over the saved one", "c7", QString("c9"),
            "cache_settings_course_prices_c9" },
        { "an empty given centre gives the bare key", "c7", QString(""), "cache_settings_course_prices" },
        { "none given: the saved centre", "c7", std::nullopt, "cache_settings_course_prices_c7" },
        { "an empty saved centre falls back to the user's", QString(""), std::nullopt,
            "cache_settings_course_prices_c1" },
        { "nothing saved: the user's centre", std::nullopt, std::nullopt, "cache_settings_course_prices_c1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the removal, the last case would run against the empty string left by the one
        // before it and pass without testing an absent key.
        if (c.saved)
            KeyValueStore::instance().setString("selected_center_id", *c.saved);
        else
            KeyValueStore::instance().remove("selected_center_id");
        EXPECT_EQ(SettingsLocalSource::_composeKey("cache_settings_course_prices", c.given), c.key);
    }

    forgetCenter();
    EXPECT_EQ(SettingsLocalSource::_composeKey("cache_settings_users"), "cache_settings_users");
}

TEST_F(SettingsLocalSourceTest, KeepsPricesAndUsersAsRecordsThatReadBackEqual)
{
    CoursePrice price;
    price.id = "p1";
    price.centerId = "c2";
    price.subjectName = "رياضيات";
    price.gradeLevel = "الصف الأول الثانوي";
    price.sessionPrice = 37.5;
    price.monthlyPrice = 280;
    price.sessionsPerMonth = 12;
    price.notes = "خصم للإخوة";
    price.createdAt = clock->now().addDays(-3);
    price.updatedAt = clock->now();
    const CenterUser user {
        .id = "u1", .fullName = "منى", .email = "m@x.test", .phone = "0100", .role = "accountant"
    };
    const SettingsLocalSource local;

    local.saveCoursePrices("c2", { price });
    local.saveCenterUsers({ user });

    EXPECT_EQ(local.getCoursePrices("c2"), QList<CoursePrice> { price });
    // Nothing was saved for c3, so this shows that lists of different centres do not mix.
    EXPECT_TRUE(local.getCoursePrices("c3").isEmpty());
    EXPECT_EQ(local.getCoursePricesLastCacheTime("c2"), clock->now());
    EXPECT_EQ(local.getCenterUsers(), QList<CenterUser> { user });
    EXPECT_EQ(local.getUsersLastCacheTime(), clock->now());
    EXPECT_TRUE(console.contains("💾 [SettingsLocal] Saved 1 course prices"));
    EXPECT_TRUE(console.contains("💾 [SettingsLocal] Saved 1 center users"));

    // Reads the stored text directly, since a round trip alone would not notice a change of the
    // record format.
    const QJsonObject record = QJsonDocument::fromJson(
        KeyValueStore::instance().getString("cache_settings_course_prices_c2")->toUtf8())
                                   .array()
                                   .first()
                                   .toObject();
    // The lists are compared element by element, so the order of the keys counts as well as their
    // names.
    EXPECT_EQ(SettingsLocalSource::_priceToMap(price).keys(),
        (QStringList { "id", "center_id", "subject_name", "grade_level", "session_price", "monthly_price",
            "sessions_per_month", "notes", "is_active", "valid_from", "valid_until", "teacher_name",
            "created_at", "updated_at" }));
    // A missing key would give an undefined value, for which isNull() is false; the unset teacher
    // name must therefore be stored as an explicit null.
    EXPECT_TRUE(record.value("teacher_name").isNull());
    EXPECT_EQ(record.value("notes").toString(), "خصم للإخوة");
    EXPECT_TRUE(KeyValueStore::instance().contains("cache_settings_users_c1"));
}

TEST_F(SettingsLocalSourceTest, AnUnreadableEntryReadsAsAnEmptyListWithAConsoleLine)
{
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        { "not JSON", "{broken" },
        { "not a list", R"({"id": "p1"})" },
        { "a record of the wrong kind", R"([{"id": "p1", "session_price": "fifty"}])" },
    };
    const SettingsLocalSource local;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of one line below belongs to this case alone.
        console.clear();
        KeyValueStore::instance().setString("cache_settings_course_prices_c1", c.text);
        EXPECT_TRUE(local.getCoursePrices("c1").isEmpty());
        EXPECT_EQ(linesStartingWith("⚠️ [SettingsLocal] Error loading course prices: ").size(), 1);
    }
    KeyValueStore::instance().setString("cache_settings_users_c1", R"([{"id": "u1", "is_active": "yes"}])");
    EXPECT_TRUE(local.getCenterUsers().isEmpty());
    EXPECT_EQ(linesStartingWith("⚠️ [SettingsLocal] Error loading center users: ").size(), 1);
}
