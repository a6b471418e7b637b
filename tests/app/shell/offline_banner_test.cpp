/*
 * Checks how an OfflineBanner laid out with a content label shows, slides away and comes back as
 * the shared NetworkMonitor learns whether the machine is online. The tests script the answer of
 * the host lookup, have the monitor probe it, and then advance a test clock to move the slide, so
 * the order is answer, probe, clock. Monitor, lookup and theme are reached through static
 * accessors, while the clock, content and banner are built anew for each test.
 */
#include "app/shell/offline_banner.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/missing_widget.h"
#include "support/qt_printers.h"

#include "core/offline/network_monitor.h"
#include "core/theme/theme_manager.h"
#include "platform/clock.h"
#include "support/await.h"
#include "support/readability.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

namespace {

class OfflineBannerTest : public ::testing::Test
{
protected:
    OfflineBannerTest()
        : content(new QLabel(QStringLiteral("content")))
        , banner(NetworkMonitor::instance(), content)
    {
        // isVisible() and the geometry mean something only once the window is shown and its layout
        // has run, hence show() and a round of events here.
        banner.resize(800, 500);
        banner.show();
        QApplication::processEvents();
    }

    // Returns once the check has finished, so a test can advance the clock straight afterwards.
    static void probe() { await(NetworkMonitor::instance().checkConnection()); }

    // Members are built in this order: the clock comes before the banner, and `content` is set
    // before the banner's constructor is given it.
    ScopedTestClock clock;
    QLabel *content;
    OfflineBanner banner;
};

} // namespace

TEST_F(OfflineBannerTest, ShowsFromTheStartUntilTheFirstProbeSaysOnline)
{
    // This test has not probed yet, and the band already stands at full height.
    EXPECT_TRUE(banner.banner()->isVisible());
    EXPECT_EQ(banner.banner()->height(), OfflineBanner::bannerHeight);
    EXPECT_EQ(required(banner.banner()->findChild<QLabel *>(QStringLiteral("offlineBannerText")),
                  "QLabel \"offlineBannerText\"", banner.banner())
                  ->text(),
        QStringLiteral("أنت غير متصل بالإنترنت - تُعرض البيانات المخزنة"));
    // The content sits right below the banner.
    EXPECT_EQ(content->geometry().top(), OfflineBanner::bannerHeight);

    TestEnvironment::hostLookup().answerOnline();
    probe();
    clock->advance(OfflineBanner::slideMs / 2);
    EXPECT_GT(banner.shownFraction(), 0.0);
    EXPECT_LT(banner.shownFraction(), 1.0);
    EXPECT_TRUE(banner.banner()->isVisible());

    clock->advance(OfflineBanner::slideMs / 2);
    EXPECT_EQ(banner.shownFraction(), 0.0);
    EXPECT_FALSE(banner.banner()->isVisible());
    // The label moves up to the top edge only when the layout runs again.
    QApplication::processEvents();
    EXPECT_EQ(content->geometry().top(), 0);
}

TEST_F(OfflineBannerTest, SlidesBackInWhenTheConnectionIsLost)
{
    TestEnvironment::hostLookup().answerOnline();
    probe();
    clock->advance(OfflineBanner::slideMs);
    ASSERT_FALSE(banner.banner()->isVisible());

    TestEnvironment::hostLookup().failWithSocketError();
    probe();
    clock->advance(OfflineBanner::slideMs);
    EXPECT_EQ(banner.shownFraction(), 1.0);
    EXPECT_EQ(banner.banner()->height(), OfflineBanner::bannerHeight);
}

TEST_F(OfflineBannerTest, RetryProbesOnceAndHidesWhenTheMachineIsBackOnline)
{
    probe(); // the first probe: still offline
    ScriptedHostLookup &lookup = TestEnvironment::hostLookup();
    // Counted after the first probe, so the difference below is the button's doing alone.
    const int probesBefore = lookup.lookupCount();
    lookup.answerOnline();
    lookup.hold();

    auto *retry = banner.findChild<QPushButton *>(QStringLiteral("offlineRetryButton"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("إعادة المحاولة"));
    QTest::mouseClick(retry, Qt::LeftButton);
    // A second press while that probe runs answers from what is known and starts no other probe.
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(lookup.lookupCount(), probesBefore + 1);
    EXPECT_TRUE(banner.banner()->isVisible());

    lookup.release();
    // The released answer comes through the event loop in real time; the test clock moves only the
    // slide that follows.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return NetworkMonitor::instance().isOnline(); }, RealTimeLimit::of(5'000)));
    clock->advance(OfflineBanner::slideMs);
    EXPECT_FALSE(banner.banner()->isVisible());
}

TEST_F(OfflineBannerTest, ItsTextAndButtonReadOnTheOrangeBand)
{
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        ThemeManager::instance().setThemeMode(mode);
        QApplication::processEvents();
        const QList<TextReading> readings = readTexts(banner.banner());
        // The message and the button's text; without this check an empty list would pass the loop
        // below.
        ASSERT_EQ(readings.size(), 2);
        for (const TextReading &reading : readings)
            EXPECT_GE(reading.contrast, 4.5) << reading.text.toStdString();
    }
}
