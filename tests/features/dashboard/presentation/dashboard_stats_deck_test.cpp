/*
 * Checks the stats deck by the texts, values and positions of its cards, found by object name in
 * the fixture's window. A test signs in first, because the deck is built over the centre context
 * that signIn() makes, and then showDeck() hands it figures and places it. Later figures go to the
 * same deck through setStats(), which also carries the column count and the spacing. Tests that
 * show several decks in a row delete each one before the next is made.
 */
#include "features/dashboard/presentation/dashboard_stats_deck_widget.h"

#include "core/l10n/app_strings.h"
#include "core/theme/theme_manager.h"
#include "dashboard_views_fixture.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/stat_card.h"

namespace {

class StatsDeckTest : public DashboardViewsTest
{
protected:
    // Needs signIn() first, since `center` is dereferenced here. The deck gets its figures before
    // it is placed, with 3 columns and a spacing of 20 whatever `width` is, so a narrow deck is
    // still offered three columns.
    DashboardStatsDeckWidget *showDeck(const DashboardStats &stats, int width = 1280)
    {
        auto *deck = new DashboardStatsDeckWidget(*center);
        deck->setStats(stats, 3, 20);
        return place(deck, width);
    }

    StatCard *card(const QString &name) const { return find<StatCard>(name); }
};

} // namespace

TEST_F(StatsDeckTest, OnlyAManagerSeesTodaysRevenue)
{
    // Each role has a centre of its own, so signIn() adds a separate account every time round
    // instead of changing the role of an earlier one.
    const struct
    {
        const char *role;
        const char *centre;
        bool revenue;
    } cases[] = { { "owner", "c1", true }, { "manager", "c2", true }, { "center_staff", "c3", false },
        { "teacher", "c4", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        signIn(c.role, c.centre);
        DashboardStatsDeckWidget *deck = showDeck(dayFigures());
        EXPECT_NE(shown("nextSessionCard"), nullptr);
        EXPECT_EQ(shown("todayRevenueCard") != nullptr, c.revenue);
        if (c.revenue) {
            // 1250 is 1.25 thousand, shown with one decimal and the half rounded up: 1.3.
            EXPECT_EQ(textOf("todayRevenueValue"), "1.3 ألف ج");
            EXPECT_EQ(textOf("todayRevenueChange"), "+0.0% عن أمس");
        }
        // The deck refers to the centre context, so it is deleted before `center` is reset; the
        // next signIn() then starts with neither.
        delete deck;
        await(SupabaseClientManager::auth().signOut());
        center.reset();
    }
}

TEST_F(StatsDeckTest, TheNextSessionCardShowsPlaceholdersWhenNothingIsLeftToday)
{
    signIn();
    // Default figures hold no next session, which is what brings the placeholders.
    showDeck(DashboardStats {});
    EXPECT_EQ(textOf("nextSessionTime"), "--:--");
    EXPECT_EQ(textOf("nextSessionName"), "لا توجد حصص قادمة اليوم");
    EXPECT_EQ(textOf("nextSessionCardBadge"), "مباشر ⚡");

    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    // The deck gets no new figures here: the placeholder has to change its language on the deck
    // already shown, while the badge keeps its Arabic text.
    ThemeManager::instance().apply(ThemeMode::light, "en");
    settle();
    EXPECT_EQ(textOf("nextSessionName"), "No sessions scheduled today");
    EXPECT_EQ(textOf("nextSessionCardBadge"), "مباشر ⚡");
    // The locale is set through a static call and outlives this deck, so Arabic is put back for
    // whatever runs next.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));

    DashboardStatsDeckWidget *deck = find<DashboardStatsDeckWidget>("dashboardStatsDeck");
    deck->setStats(dayFigures(), 3, 20);
    settle();
    EXPECT_EQ(textOf("nextSessionTime"), "16:00");
    // The name is long and the label may cut it to its width, so the whole text is compared.
    EXPECT_EQ(
        find<ElidedLabel>("nextSessionName")->fullText(), "فيزياء - مجموعة الاثنين (الصف الثالث الثانوي)");
}

TEST_F(StatsDeckTest, TheGeneralFiguresReadAsTheCentreCountsThem)
{
    signIn();
    // A copy that can be changed: the rounding loop below alters its rate and hands it to the same
    // deck again.
    DashboardStats stats = dayFigures();
    showDeck(stats);
    // The figures come from dayFigures(): 2 sessions completed of 6, 1 full group of 9, and a rate
    // of 87.5 shown as 88%. Cards that tell no change against last week have an empty badge.
    const struct
    {
        const char *card;
        const char *title;
        const char *value;
        const char *subtitle;
        const char *badge;
    } cases[] = {
        { "totalStudentsStat", "إجمالي الطلاب", "42", "+0.0% عن الأسبوع الماضي", "0.0%" },
        { "subjectsStat", "المواد", "4", "4 مواد مسجلة", "" },
        { "todaySessionsStat", "حصص اليوم", "6", "2 مكتملة", "" },
        { "attendanceRateStat", "نسبة الحضور", "88%", "+0.0% عن الأسبوع الماضي", "0.0%" },
        { "activeGroupsStat", "المجموعات النشطة", "9", "1 مجموعة مكتملة", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.card);
        StatCard *shownCard = card(c.card);
        ASSERT_NE(shownCard, nullptr);
        EXPECT_EQ(shownCard->title(), c.title);
        EXPECT_EQ(shownCard->value(), c.value);
        EXPECT_EQ(shownCard->subtitle(), c.subtitle);
        EXPECT_EQ(shownCard->badgeText(), c.badge);
        EXPECT_TRUE(shownCard->hasGradient());
    }

    // Halves round away from zero.
    DashboardStatsDeckWidget *deck = find<DashboardStatsDeckWidget>("dashboardStatsDeck");
    // The values read 88, 88 and 87. The last one would catch a rate rounded twice: 87.49 to 87.5
    // and then to 88.
    for (const double rate : { 87.6, 87.5, 87.49 }) {
        stats.attendanceRate = rate;
        deck->setStats(stats, 3, 20);
        settle();
        EXPECT_EQ(card("attendanceRateStat")->value(), rate < 87.5 ? "87%" : "88%") << rate;
    }
}

TEST_F(StatsDeckTest, TheHeroCardsStandSideBySideFrom600WideAndTheGridKeepsItsColumns)
{
    signIn();
    // One pixel below the width at which the hero cards go side by side.
    DashboardStatsDeckWidget *deck = showDeck(dayFigures(), 599);
    deck->setStats(dayFigures(), 1, 12);
    settle();
    QWidget *next = find<QWidget>("nextSessionCard");
    QWidget *revenue = find<QWidget>("todayRevenueCard");
    EXPECT_LT(next->geometry().bottom(), revenue->geometry().top()) << "stacked, the next session first";

    // The deck does not work out the offered columns itself, so the wider window needs a
    // setStats() with the new count. The cards are then looked up again, in case the new layout
    // replaced them.
    resize(1280);
    deck->setStats(dayFigures(), 3, 20);
    settle();
    next = find<QWidget>("nextSessionCard");
    revenue = find<QWidget>("todayRevenueCard");
    EXPECT_EQ(next->geometry().top(), revenue->geometry().top());
    EXPECT_GT(next->geometry().left(), revenue->geometry().left())
        << "right to left: the next session at the start";
    // The next session takes three parts of the width to the revenue's two, as 744 beside 496; the
    // tolerance leaves room for whole pixels.
    EXPECT_NEAR(double(next->width()) / revenue->width(), 1.5, 0.05);

    // Three columns: the fourth card starts the second row under the first.
    const QRect first = card("totalStudentsStat")->geometry();
    const QRect third = card("todaySessionsStat")->geometry();
    const QRect fourth = card("attendanceRateStat")->geometry();
    EXPECT_EQ(first.top(), third.top());
    EXPECT_EQ(fourth.left(), first.left());
    EXPECT_GT(fourth.top(), first.bottom());
}

// A deck narrower than three cards of 160 pixels (a window of 1,024 beside the sidebar) takes the
// columns it has room for, so that no figure's title is cut or its change laid over its icon.
TEST_F(StatsDeckTest, ANarrowDeckTakesFewerColumnsThanTheWindowOffers)
{
    signIn();
    // With 160 for a card and 20 between two, three cards need 3 * 160 + 2 * 20 = 520 and two need
    // 340. So 1280 holds three, 460 holds two and 300 holds one.
    const struct
    {
        int width;
        int firstRow;
    } cases[] = { { 1280, 3 }, { 460, 2 }, { 300, 1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        DashboardStatsDeckWidget *deck = showDeck(dayFigures(), c.width);
        settle();
        const QList<StatCard *> cards = deck->findChildren<StatCard *>();
        ASSERT_FALSE(cards.isEmpty());
        int firstRow = 0;
        for (const StatCard *stat : cards) {
            EXPECT_GE(stat->width(), 160) << stat->objectName().toStdString();
            // The comparison adds 1 for each card whose top is level with the first card's, which
            // counts the first row.
            firstRow += stat->geometry().top() == cards.first()->geometry().top();
        }
        EXPECT_EQ(firstRow, c.firstRow);
        delete deck;
    }
}
