/*
 * Exercises the local subject cache directly: subjects are saved, read back and compared field by
 * field, while the key-value store and the signed-in user decide which centre's key is used. The
 * second test writes raw text under that key, so reading is checked apart from saving.
 */
#include "features/subjects/data/subjects_local_source.h"

#include "features/subjects/data/subjects_data_fixture.h"
#include "platform/key_value_store.h"

namespace {

class SubjectsLocalSourceTest : public SubjectsDataTest
{
protected:
    static void cache(const QString &text) { KeyValueStore::instance().setString("cache_subjects_c1", text); }

    SubjectsLocalSource local;
};

} // namespace

TEST_F(SubjectsLocalSourceTest, KeepsTheSubjectsUnderTheCentresKeyWithEveryField)
{
    Subject math = subject("math", "رياضيات", 350.5);
    math.description = "جبر وهندسة";
    math.isActive = false;
    math.studentCount = 12;
    math.gradeLevel = "الصف الأول الثانوي";
    local.saveSubjects({ math, subject("bio") });

    KeyValueStore &store = KeyValueStore::instance();
    EXPECT_TRUE(store.contains("cache_subjects_c1"));
    // The test clock stands still until it is moved, so the saved time can be compared exactly.
    EXPECT_EQ(local.getLastCacheTime(), clock->now());
    const QList<Subject> read = local.getSubjects();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0], math);
    EXPECT_EQ(read[0].description, "جبر وهندسة");
    EXPECT_EQ(read[0].fee, 350.5);
    EXPECT_FALSE(read[0].isActive);
    EXPECT_EQ(read[1].description, std::nullopt);
    EXPECT_TRUE(console.contains("💾 [SubjectsLocal] Saved 2 subjects"));
    EXPECT_TRUE(console.contains("💾 [SubjectsLocal] Loaded 2 subjects"));

    // An empty saved centre falls back to the user's centre like a missing one.
    store.setString("selected_center_id", "");
    EXPECT_EQ(SubjectsLocalSource::_composeKey(), "cache_subjects_c1");
    store.setString("selected_center_id", "c7");
    EXPECT_EQ(SubjectsLocalSource::_composeKey(), "cache_subjects_c7");
    EXPECT_TRUE(local.getSubjects().isEmpty()) << "another centre's subjects are not read";
    store.remove("selected_center_id");
    // The saved centre had to go first, because it takes precedence over the user's; with both
    // gone the key has no centre suffix.
    await(SupabaseClientManager::auth().signOut());
    EXPECT_EQ(SubjectsLocalSource::_composeKey(), "cache_subjects");
}

TEST_F(SubjectsLocalSourceTest, FillsMissingFieldsAndReadsABrokenEntryAsEmpty)
{
    cache(R"([{"id":"a"},{"name":"B","monthlyFee":100}])");
    const QList<Subject> read = local.getSubjects();
    ASSERT_EQ(idsOf(read), (QStringList { "a", "" }));
    EXPECT_EQ(read[0].name, "");
    EXPECT_EQ(read[0].fee, 0);
    EXPECT_TRUE(read[0].isActive);
    EXPECT_EQ(read[0].studentCount, 0);
    EXPECT_EQ(read[1].fee, 100);

    // In turn: no JSON, an object in place of the list, a text fee, and an element that is no
    // object. None of them may throw; each reads as an empty list.
    const char *broken[] = { "not json", R"({"id":"a"})", R"([{"id":"a","monthlyFee":"cheap"}])", "[1]" };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        // Clearing here makes the single warning counted below belong to this text alone.
        console.clear();
        cache(text);
        EXPECT_TRUE(local.getSubjects().isEmpty());
        EXPECT_EQ(linesStartingWith("⚠️ [SubjectsLocal] Error loading subjects: ").size(), 1);
    }

    // A time that cannot be parsed counts as no time at all.
    KeyValueStore::instance().setString("cache_subjects_c1_timestamp", "yesterday-ish");
    EXPECT_EQ(local.getLastCacheTime(), std::nullopt);
}
