/*
 * Tests the frozen-centre screen alone in a window, over a centre context filled from the local
 * cache. The cache supplies what the screen shows at first, and the fake backend supplies what a
 * refresh finds, so a changed text shows where it came from. Refreshes are counted by the GET
 * requests for centres that reached the backend. Time is moved by the test clock, so the minute
 * between two refreshes costs no waiting.
 */
#include "features/auth/presentation/frozen_center_screen.h"

#include <QPointer>

#include "auth_screen_fixture.h"
#include "core/constants/app_config.h"
#include "core/offline/local_cache_service.h"
#include "core/providers/center_provider.h"
#include "support/scoped_time_zone.h"

namespace {

class FrozenCenterScreenTest : public AuthScreenTest
{
protected:
    CenterProvider center;

    // The context as it stands offline with this row in the local cache.
    void loadCentre(QJsonObject row)
    {
        // Set here so that the row always agrees with the id saved next to it, whatever the caller
        // passes.
        row.insert("id", "c-1");
        LocalCacheService::instance().saveCenterId(QStringLiteral("c-1"));
        LocalCacheService::instance().saveCenterData(row);
        await(center.finishFromLocalCache(QStringLiteral("offline")));
    }

    FrozenCenterScreen *open() { return show(new FrozenCenterScreen(*auth, center)); }

    // Filling the context from the cache adds nothing to this count, so it starts at 0 and shows
    // refreshes alone.
    int centreReads() const
    {
        return int(fake.requestsTo(QStringLiteral("GET"), QStringLiteral("/rest/v1/centers")).size());
    }
};

} // namespace

TEST_F(FrozenCenterScreenTest, TheReasonBoxShowsTheReasonAndTheLocalFreezeDate)
{
    // In a POSIX zone the sign is reversed: "EET-2" is two hours ahead of UTC, with no summer
    // time. So 23:30 UTC on 14 January is 01:30 on the 15th, the date expected below. Without a
    // fixed zone the result would depend on the machine.
    ScopedTimeZone cairo("EET-2");
    const struct
    {
        const char *name;
        QJsonObject row;
        QString reason;
    } cases[] = {
        { "reason and date",
            { { "freeze_reason", "لم يتم سداد الاشتراك" }, { "frozen_at", "2026-03-04T10:15:00Z" } },
            QStringLiteral("لم يتم سداد الاشتراك\nتاريخ التجميد: 4/3/2026") },
        { "date alone", { { "frozen_at", "2026-11-20T08:00:00+02:00" } },
            QStringLiteral("تاريخ التجميد: 20/11/2026") },
        { "late in the day in UTC is the next day here", { { "frozen_at", "2026-01-14T23:30:00Z" } },
            QStringLiteral("تاريخ التجميد: 15/1/2026") },
        { "not a date", { { "frozen_at", "قريباً" } }, QStringLiteral("تاريخ التجميد: قريباً") },
        { "reason alone", { { "freeze_reason", "مراجعة إدارية" } }, QStringLiteral("مراجعة إدارية") },
        { "neither", {}, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject row = c.row;
        row.insert("approval_status", "frozen");
        loadCentre(row);
        FrozenCenterScreen *screen = open();
        EXPECT_EQ(screen->reason(), c.reason);
        // With neither reason nor date the box is hidden, not shown empty.
        EXPECT_EQ(find<QWidget>("reasonBox")->isVisible(), !c.reason.isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(find<QLabel>("reasonText")->text(), c.reason);
        }
        delete screen;
        // Empties the context so that a reason from this row cannot pass for the next one's.
        center.clear();
    }
}

TEST_F(FrozenCenterScreenTest, AsksTheContextAgainEveryMinuteWhileShownAndShowsTheNewReason)
{
    // The backend's reason differs from the cached one, so its appearance proves that a read took
    // place.
    fake.table("centers").insert(QJsonObject { { "id", "c-1" }, { "name", "سنتر النور" },
        { "approval_status", "frozen" }, { "freeze_reason", "مراجعة المدفوعات" } });
    loadCentre({ { "approval_status", "frozen" }, { "freeze_reason", "سبب قديم" } });
    // A QPointer turns null when the screen is deleted, so it cannot be left dangling.
    QPointer<FrozenCenterScreen> screen = open();
    EXPECT_EQ(screen->reason(), QStringLiteral("سبب قديم"));

    // One millisecond short of the interval nothing is asked; the next one completes it.
    clock->advance(FrozenCenterScreen::autoRefreshMs - 1);
    EXPECT_EQ(centreReads(), 0);
    clock->advance(1);
    ASSERT_TRUE(drive([&] { return screen->reason() == QStringLiteral("مراجعة المدفوعات"); }));
    EXPECT_EQ(centreReads(), 1);

    clock->advance(FrozenCenterScreen::autoRefreshMs);
    // The load must be over before the screen goes, or the count below could be disturbed.
    ASSERT_TRUE(drive([&] { return centreReads() == 2 && !center.isLoading(); }));

    // Gone, it asks no more.
    delete screen;
    // Three more intervals would bring the count to 5 if a timer had outlived the screen.
    clock->advance(3 * FrozenCenterScreen::autoRefreshMs);
    QApplication::processEvents();
    EXPECT_EQ(centreReads(), 2);
}

TEST_F(FrozenCenterScreenTest, TheMainActionRefreshesTheContextAndTheSupportButtonShowsTheAddress)
{
    // The refresh reads this row; the cache alone could not answer it.
    fake.table("centers").insert(
        QJsonObject { { "id", "c-1" }, { "name", "سنتر النور" }, { "approval_status", "frozen" } });
    loadCentre({ { "approval_status", "frozen" } });
    open();
    EXPECT_EQ(find<QAbstractButton>("statusActionButton")->text(), QStringLiteral("تحديث الحالة"));
    click("statusActionButton");
    ASSERT_TRUE(drive([&] { return centreReads() == 1 && !center.isLoading(); }));

    click("contactSupportButton");
    EXPECT_EQ(snackBarText(), QStringLiteral("تواصل مع الدعم: ") + AppConfig::supportEmailAddress());
    clock->advance(FrozenCenterScreen::supportSnackBarMs);
    EXPECT_EQ(snackBarText(), QString());
    // Neither button asks to leave the screen.
    EXPECT_TRUE(navigations.isEmpty());
}
