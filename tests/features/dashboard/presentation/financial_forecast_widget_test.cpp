/*
 * Checks what the forecast card shows for a given map of figures. showForecast() turns the map
 * into a forecast with the dashboard's own mapper and puts a new card in place of the last one, so
 * the mapper's defaults for missing keys are tested along with the card. The tests look up labels
 * by object name and compare texts, the progress value and the colour family; the family is used
 * so that a shade adjusted for reading does not matter.
 */
#include "features/dashboard/presentation/financial_forecast_widget.h"

#include <QProgressBar>

#include "dashboard_views_fixture.h"

namespace {

class ForecastTest : public DashboardViewsTest
{
protected:
    void showForecast(const QVariantMap &forecast)
    {
        // The old card has to go first, or a lookup by name could find its labels instead of the
        // new ones. On the first call the pointer is null and the delete does nothing.
        delete m_card;
        m_card = place(new FinancialForecastWidget(forecastOf(forecast), false), 420);
    }

private:
    // Does not own the card: the window does, and the pointer turns null when the card is deleted.
    QPointer<FinancialForecastWidget> m_card;
};

} // namespace

TEST_F(ForecastTest, TheProjectionShowsTheMonthsProgressGrowthAndArrearsAsTheFiguresSay)
{
    const struct
    {
        const char *name;
        QVariantMap figures;
        // Days passed over days in the month, in thousandths: 15 of 30 gives 500. 45 of 30 would
        // give 1500 and is held at 1000, and a month of 0 days gives 0 instead of a division by
        // zero.
        int progress; // of 1000
        // Rounded to a whole percent and shown with its sign: 12.4 gives +12%, -3.6 gives -4% and
        // 2.5 gives +3%. Without a growth figure there is no badge.
        const char *growth; // nullptr: no badge
        const char *growthFamily;
        const char *arrearsFamily;
        const char *lastMonth; // nullptr: no line
    } cases[] = {
        { "half the month", { { "days_passed", 15 }, { "days_total", 30 } }, 500, nullptr, nullptr, "green",
            nullptr },
        { "no days in the month", { { "days_passed", 10 }, { "days_total", 0 } }, 0, nullptr, nullptr,
            "green", nullptr },
        { "more days passed than the month has", { { "days_passed", 45 }, { "days_total", 30 } }, 1000,
            nullptr, nullptr, "green", nullptr },
        { "growth", { { "growth_percent", 12.4 } }, 0, "+12%", "green", "green", nullptr },
        { "decline", { { "growth_percent", -3.6 } }, 0, "-4%", "red", "green", nullptr },
        { "a half rounds away from zero", { { "growth_percent", 2.5 } }, 0, "+3%", "green", "green",
            nullptr },
        { "arrears", { { "pending_invoices", 250 } }, 0, nullptr, nullptr, "orange", nullptr },
        { "last month", { { "last_month_revenue", 4200 } }, 0, nullptr, nullptr, "green",
            "الشهر الماضي: 4.2 ألف ج" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap forecast { { "has_data", true }, { "status", "growing" }, { "projected_revenue", 8000 },
            { "current_revenue", 3500 } };
        // Adds the row's figures to those shared by all rows. A row that names no days therefore
        // expects a progress of 0.
        forecast.insert(c.figures);
        showForecast(forecast);
        EXPECT_EQ(textOf("forecastCaption"), "الدخل المتوقع لنهاية الشهر");
        // Whole thousands are shown without a decimal, 8000 as 8, and others with one, 3500 as
        // 3.5.
        EXPECT_EQ(textOf("forecastProjected"), "8 ألف ج");
        EXPECT_EQ(textOf("forecastCurrentValue"), "3.5 ألف ج");
        ASSERT_NE(find<QProgressBar>("forecastProgress"), nullptr);
        EXPECT_EQ(find<QProgressBar>("forecastProgress")->value(), c.progress);
        EXPECT_EQ(shown("forecastGrowthBadge") != nullptr, c.growth != nullptr);
        if (c.growth) {
            EXPECT_EQ(textOf("forecastGrowthBadge"), c.growth);
            EXPECT_EQ(familyOfText("forecastGrowthBadge"), c.growthFamily);
        }
        // Arrears of nothing are green; the row with 250 pending turns them orange.
        EXPECT_EQ(familyOfText("forecastArrearsValue"), c.arrearsFamily);
        EXPECT_EQ(shown("forecastLastMonth") != nullptr, c.lastMonth != nullptr);
        if (c.lastMonth) {
            EXPECT_EQ(textOf("forecastLastMonth"), c.lastMonth);
        }
    }
}

TEST_F(ForecastTest, TheStatusBadgeNamesTheMonthInItsColourAndAnyOtherStatusIsNew)
{
    const struct
    {
        const char *status;
        const char *label;
        const char *family;
    } cases[] = {
        { "surging", "🚀 نمو استثنائي", "green" },
        { "growing", "📈 نمو إيجابي", "green" },
        { "stable", "⚖️ مستقر", "blue" },
        { "declining", "⚠️ انخفاض", "orange" },
        { "critical", "🔴 تحذير", "red" },
        { "no_data", "🆕 جديد", "grey" },
        { "unknown", "🆕 جديد", "grey" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // The status is the only key given, so the badge has to appear without any other figure.
        showForecast({ { "status", c.status } });
        EXPECT_EQ(textOf("forecastStatusBadge"), c.label);
        EXPECT_EQ(familyOfText("forecastStatusBadge"), c.family);
    }
}

TEST_F(ForecastTest, WithoutDataTheMessageAndTheTipsFollowTheHeaderInOrder)
{
    showForecast({ { "has_data", false }, { "message", "لا توجد بيانات كافية بعد" },
        { "tips", QVariantList { "سجّل أول دفعة", "أضف مجموعة" } } });
    EXPECT_EQ(textOf("forecastMessage"), "لا توجد بيانات كافية بعد");
    EXPECT_EQ(shown("forecastProjected"), nullptr);
    QStringList tips;
    // Siblings are found in the order in which they were added to their parent, so the list also
    // checks the order of the tips.
    for (QLabel *tip : window.findChildren<QLabel *>("forecastTip"))
        tips << tip->text();
    EXPECT_EQ(tips, (QStringList { "سجّل أول دفعة", "أضف مجموعة" }));

    // With an empty map the title and the badge for a new centre remain, and the message, the tips
    // and the projection are left out altogether.
    showForecast({});
    EXPECT_EQ(textOf("forecastTitle"), "التنبؤ المالي 💰");
    EXPECT_EQ(textOf("forecastStatusBadge"), "🆕 جديد");
    EXPECT_EQ(shown("forecastMessage"), nullptr);
    EXPECT_EQ(shown("forecastTip"), nullptr);
    EXPECT_EQ(shown("forecastProjected"), nullptr);
}
