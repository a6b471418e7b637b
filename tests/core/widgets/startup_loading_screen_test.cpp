/*
 * Checks the loading screen's fail-safe: once shown, it finishes a centre that is still loading
 * when the time is up, and otherwise leaves it alone. A fake centre records each finish request,
 * and a test clock moves time by hand, so no test really waits.
 */
#include "core/widgets/startup_loading_screen.h"

#include <QPointer>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "platform/clock.h"
#include "platform/console.h"

namespace {

const QString failSafeLine
    = QStringLiteral("⏱️ [StartupLoading] Fail-safe fired — forcing local cache init");

// Stands in for the centre context: finishing from the cache marks it loaded.
struct FakeCentre
{
    bool isInitialized = false;
    QStringList finishReasons;

    // Both callbacks capture this, so the fake must outlive the screen; the tests declare it
    // first.
    StartupLoadingScreen::CenterAccess access()
    {
        return { [this] { return isInitialized; },
            [this](QString reason) { return finish(std::move(reason)); } };
    }

    QCoro::Task<> finish(QString reason)
    {
        finishReasons << reason;
        isInitialized = true;
        co_return;
    }
};

} // namespace

TEST(StartupLoadingScreen, FinishesAStillLoadingCentreFromTheCacheAfterTenSeconds)
{
    ScopedTestClock clock;
    ConsoleCapture console;
    FakeCentre centre;
    StartupLoadingScreen screen(centre.access());
    screen.show();

    // Nothing may happen one millisecond early; the next step reaches the limit exactly.
    clock->advance(StartupLoadingScreen::failSafeMs - 1);
    EXPECT_TRUE(centre.finishReasons.isEmpty());
    clock->advance(1);
    EXPECT_EQ(centre.finishReasons, QStringList { QStringLiteral("loading_failsafe") });
    EXPECT_EQ(console.lines(), QStringList { failSafeLine });

    clock->advance(60'000); // it fires once
    EXPECT_EQ(centre.finishReasons.size(), 1);
}

TEST(StartupLoadingScreen, LeavesTheCentreAloneWhenTheFailSafeIsNotNeeded)
{
    // Each case removes one condition for firing: a centre still loading, a screen that was shown,
    // a screen that still exists.
    const struct
    {
        const char *name;
        bool loadsInTime;
        bool shown;
        bool removedBeforeFiring;
    } cases[] = {
        { "the centre loaded within ten seconds", true, true, false },
        { "the screen was never shown", false, false, false },
        { "the screen was removed before the time was up", false, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestClock clock;
        ConsoleCapture console;
        FakeCentre centre;
        // On the heap, so that one case can delete it midway; the others delete it at the end.
        auto *screen = new StartupLoadingScreen(centre.access());
        if (c.shown)
            screen->show();
        clock->advance(5'000);
        if (c.loadsInTime)
            centre.isInitialized = true;
        if (c.removedBeforeFiring)
            delete screen;
        // Together with the five seconds above, this goes past the limit, so a timer still running
        // would have fired.
        clock->advance(StartupLoadingScreen::failSafeMs);
        EXPECT_TRUE(centre.finishReasons.isEmpty());
        EXPECT_TRUE(console.lines().isEmpty());
        if (!c.removedBeforeFiring)
            delete screen;
    }
}

TEST(StartupLoadingScreen, DoesNothingWhenItFiresOnAPageTakenAwayButNotYetDeleted)
{
    ScopedTestClock clock;
    FakeCentre centre;
    StartupLoadingScreen screen(centre.access());
    screen.show();
    // The screen is still alive here, so unlike in the deletion case its destructor cannot have
    // stopped the timer; being hidden must be enough.
    screen.hide();
    clock->advance(StartupLoadingScreen::failSafeMs);
    EXPECT_TRUE(centre.finishReasons.isEmpty());
}
