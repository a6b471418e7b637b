#include "features/settings/data/settings_remote_source.h"

#include "features/subjects/data/subjects_data_fixture.h"

namespace {

class SettingsRemoteSourceTest : public SubjectsDataTest
{
protected:
    SettingsRemoteSourceTest()
    {
        for (const char *name : {"course_prices_view", "course_prices", "teachers", "users"})
            fake.table(name);
        fake.addForeignKey("course_prices", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
    }

    // The same price row in the view and the table.
    void addPrice(const QString &id, const QJsonValue &subjectName, const QString &center = centerId, bool active = true)
    {
        const QJsonObject row{{"id", id},           {"center_id", center},    {"subject_name", subjectName},
                              {"is_active", active}, {"session_price", 50},   {"sessions_per_month", 8},
                              {"teacher_id", QJsonValue::Null}};
        fake.table("course_prices_view").insert(row);
        fake.table("course_prices").insert(row);
    }

    static QStringList idsOf(const QList<CoursePrice> &prices)
    {
        QStringList ids;
        for (const CoursePrice &price : prices)
            ids.append(price.id);
        return ids;
    }

    SettingsRemoteSource settings;
};

} // namespace

TEST_F(SettingsRemoteSourceTest, ReadsTheCentresActivePricesFromTheViewThenTheTableThenNothing)
{
    addPrice("p-math", "Math");
    addPrice("p-arabic", "Arabic");
    addPrice("p-none", QJsonValue::Null);
    addPrice("p-old", "Old", centerId, false);
    addPrice("p-other", "Zoology", "c2");
    const QStringList expected{"p-math", "p-arabic", "p-none"};

    EXPECT_EQ(idsOf(await(settings.getCoursePrices(centerId))), expected);
    for (const FakeRequest &request : fake.requests())
        EXPECT_NE(request.path, "/rest/v1/course_prices") << "the table is asked only when the view fails";
    EXPECT_TRUE(console.linesStartingWith("❌").isEmpty());

    fake.failRoute("GET", "/rest/v1/course_prices_view", 404, QJsonObject{{"code", "42P01"}, {"message", "no view"}});
    EXPECT_EQ(idsOf(await(settings.getCoursePrices(centerId))), expected);
    EXPECT_EQ(console.linesStartingWith("❌ [getCoursePrices] Error: ").size(), 1);

    fake.failRoute("GET", "/rest/v1/course_prices", 500);
    EXPECT_TRUE(await(settings.getCoursePrices(centerId)).isEmpty());
    EXPECT_EQ(console.linesStartingWith("❌ [getCoursePrices] Fallback Error: ").size(), 1);
}
