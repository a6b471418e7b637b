#include "course_prices_screen_fixture.h"

namespace {

using CoursePricesListTest = CoursePricesScreenTest;

} // namespace

TEST_F(CoursePricesListTest, GroupsPricesBySubjectInTheLoadedOrderAndShowsEachRowsAmounts)
{
    resolveCentre();
    addPrice("p1", "Math", centerId, true, { { "grade_level", firstSecondary }, { "session_price", 37.5 } });
    addPrice("p2", "Physics", centerId, true, { { "session_price", 60 }, { "monthly_price", 450 } });
    addPrice("p3", "Math", centerId, true,
        { { "grade_level", "كل المراحل" }, { "session_price", 40 }, { "sessions_per_month", 4 } });
    addPrice("p4", "Math", centerId, false);
    open();

    EXPECT_EQ(texts("pricesCountLabel"), QStringList { "3 سعر | 2 مادة" });
    // The backend orders by subject name, the last first; the cards keep that order.
    EXPECT_EQ(texts("subjectNameLabel"), (QStringList { "Physics", "Math" }));
    EXPECT_EQ(texts("subjectPriceCount"), (QStringList { "1 أسعار مختلفة", "2 أسعار مختلفة" }));
    EXPECT_TRUE(texts("sessionPriceLabel").isEmpty()) << "cards start closed";

    expandAll();
    EXPECT_EQ(texts("sessionPriceLabel"), (QStringList { "60 ج/حصة", "38 ج/حصة", "40 ج/حصة" }));
    // Without a monthly price a month is the session price times the sessions it covers.
    EXPECT_EQ(texts("monthlyPriceLabel"), (QStringList { "450 ج/شهر", "300 ج/شهر", "160 ج/شهر" }));
    EXPECT_EQ(texts("priceMarker"), (QStringList { "📋", "📊", "📊" }));
    // A grade shows as a chip; none as the default price; "كل المراحل" as neither.
    EXPECT_EQ(texts("gradeChip"), QStringList { firstSecondary });
    EXPECT_EQ(texts("defaultPriceLabel"), QStringList { "السعر الافتراضي" });
}

TEST_F(CoursePricesListTest, OpenCardsStayOpenAcrossAReload)
{
    resolveCentre();
    addPrice("p1", "Math");
    addPrice("p2", "Physics");
    open();
    QTest::mouseClick(buttons("subjectHeader").last(), Qt::LeftButton);
    EXPECT_EQ(texts("sessionPriceLabel").size(), 1);

    click("refreshButton");
    waitUntilDrawn();
    EXPECT_EQ(texts("sessionPriceLabel").size(), 1);
}

TEST_F(CoursePricesListTest, WithoutPricesAManagerIsInvitedToAddTheFirst)
{
    resolveCentre();
    open();
    EXPECT_NE(visible("pricesEmptyState"), nullptr);
    click("addFirstPriceButton");
    auto *dialog = find<QDialog>("priceDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "إضافة سعر جديد");
}

TEST_F(CoursePricesListTest, AFailedLoadShowsItsReasonAndARetryThatShowsTheList)
{
    // Nothing names a centre yet: no centre to read prices for.
    forgetCenter();
    addPrice("p1", "Math");
    open();
    ASSERT_NE(visible("pricesErrorView"), nullptr);
    EXPECT_EQ(find<QLabel>("pricesErrorText")->text(), "السنتر غير معرف");
    EXPECT_EQ(find<QAbstractButton>("retryButton")->text(), "إعادة المحاولة");

    await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    resolveCentre();
    click("retryButton");
    waitUntilDrawn();
    EXPECT_EQ(visible("pricesErrorView"), nullptr);
    EXPECT_EQ(texts("subjectNameLabel"), QStringList { "Math" });
}

TEST_F(CoursePricesListTest, ATeacherReadsThePricesWithoutAnyWriteControl)
{
    role = "teacher";
    resolveCentre();
    addBackendCourse("s1", "Math");
    addPrice("p1", "Math");
    open("Math", true);
    expandAll();
    // Long past the moment a manager's add dialog would open by itself.
    clock->advance(2000);
    settle();

    EXPECT_EQ(texts("sessionPriceLabel"), QStringList { "50 ج/حصة" });
    for (const char *control : { "addPriceButton", "editPriceButton", "deletePriceButton", "priceDialog" })
        EXPECT_EQ(visible(control), nullptr) << control;

    // Nor when the list is empty.
    fake.table("course_prices").clear();
    clock->advance(301'000);
    click("refreshButton");
    waitUntilDrawn();
    ASSERT_NE(visible("pricesEmptyState"), nullptr);
    EXPECT_EQ(visible("addFirstPriceButton"), nullptr);
}
