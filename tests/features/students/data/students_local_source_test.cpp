/*
 * Checks the roster cache that StudentsLocalSource keeps in the key-value store under a key made
 * from the current centre. One test saves a student and reads it back; the others write raw text
 * under the same key to see how old, odd or broken entries are read. Odd values inside an entry
 * get a fallback, while text that cannot be read as a roster gives an empty list and a console
 * warning.
 */
#include "features/students/data/students_local_source.h"

#include "features/students/data/students_data_fixture.h"
#include "platform/key_value_store.h"

namespace {

class StudentsLocalSourceTest : public StudentsDataTest
{
protected:
    // Goes past saveStudents, so a test can store text that the source itself would not write. The
    // key has to match what _composeKey gives for the signed-in centre "c1".
    static void cache(const QString &text) { KeyValueStore::instance().setString("cache_students_c1", text); }

    StudentsLocalSource local;
};

} // namespace

TEST_F(StudentsLocalSourceTest, KeepsTheRosterUnderTheCentresKeysWithEveryField)
{
    Student student;
    student.id = "s1";
    student.name = "منى";
    student.studentCode = "STD1";
    student.subjectIds = { "math", "physics" };
    student.status = StudentStatus::overdue;
    student.createdAt = QDateTime(QDate(2025, 9, 1), QTime(8, 30));
    student.parentPhone = "01222222222";
    student.gradeLevel = "1ث";
    student.schoolName = "مدرسة النصر";
    student.academicYear = "2025/2026";
    student.walletBalance = 120.5;
    student.discountType = "percentage";
    student.discountValue = 15;
    student.discountReason = "أخوة";
    local.saveStudents({ student });

    KeyValueStore &store = KeyValueStore::instance();
    EXPECT_TRUE(store.contains("cache_students_c1"));
    EXPECT_TRUE(store.contains("cache_students_c1_timestamp"));
    // The time of saving comes from the test clock, so it can be compared exactly.
    EXPECT_EQ(local.getLastCacheTime(), clock->now());

    const QList<Student> read = local.getStudents();
    // Stops here if nothing was read, since first() needs a non-empty list.
    ASSERT_EQ(read.size(), 1);
    const Student &back = read.first();
    EXPECT_EQ(back, student);
    EXPECT_EQ(back.studentCode, "STD1");
    EXPECT_EQ(back.subjectIds, student.subjectIds);
    EXPECT_EQ(back.createdAt, student.createdAt);
    EXPECT_EQ(back.gradeLevel, "1ث");
    EXPECT_EQ(back.schoolName, "مدرسة النصر");
    EXPECT_EQ(back.academicYear, "2025/2026");
    EXPECT_EQ(back.walletBalance, 120.5);
    EXPECT_EQ(back.discountReason, "أخوة");
    EXPECT_TRUE(console.contains("💾 [StudentsLocal] Saved 1 students"));
    EXPECT_TRUE(console.contains("💾 [StudentsLocal] Loaded 1 students"));

    // Without a session the key loses its centre suffix, until a stored selected_center_id
    // supplies one: "c7" gives "cache_students_c7".
    await(SupabaseClientManager::auth().signOut());
    EXPECT_EQ(StudentsLocalSource::_composeKey(), "cache_students") << "no centre";
    store.setString("selected_center_id", "c7");
    EXPECT_EQ(StudentsLocalSource::_composeKey(), "cache_students_c7")
        << "the centre the data layers scope by";
}

TEST_F(StudentsLocalSourceTest, ReadsOlderAndUnexpectedEntriesLeniently)
{
    // "accepted" is read as active, and so is the unknown "frozen", while "suspended" is kept. "b"
    // has no creation time and "c" has one that cannot be parsed; both fall back to the clock's
    // now.
    cache(R"([{"id":"a","name":"A","status":"accepted","createdAt":"2025-01-01T00:00:00Z"},
              {"id":"b","name":"B","status":"frozen"},
              {"id":"c","name":"C","status":"suspended","createdAt":"not a date"}])");
    const QList<Student> students = local.getStudents();
    ASSERT_EQ(idsOf(students), (QStringList { "a", "b", "c" }));
    EXPECT_EQ(students[0].status, StudentStatus::active);
    EXPECT_EQ(students[1].status, StudentStatus::active);
    EXPECT_EQ(students[2].status, StudentStatus::suspended);
    EXPECT_EQ(students[1].createdAt, clock->now()) << "no creation time reads as now";
    EXPECT_EQ(students[2].createdAt, clock->now());
    EXPECT_EQ(students[0].discountType, "none") << "an entry written before the discount was kept";
    EXPECT_EQ(students[0].parentPhone, std::nullopt);
}

TEST_F(StudentsLocalSourceTest, ACorruptCacheReadsAsEmpty)
{
    // The last case is a valid list, but a name of the wrong type counts as a loading error,
    // unlike an unknown status or a bad date, which get a fallback.
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        { "not JSON", "[{\"id\":" },
        { "not a list", "{\"id\":\"a\"}" },
        { "a name that is a number", "[{\"id\":\"a\",\"name\":7}]" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the warnings of earlier cases, so the count of one below belongs to this case
        // alone.
        console.clear();
        cache(c.text);
        EXPECT_TRUE(local.getStudents().isEmpty());
        EXPECT_EQ(linesStartingWith("⚠️ [StudentsLocal] Error loading students: ").size(), 1);
    }
}
