/*
 * Puts a centre row into the local cache, lets the provider resolve from it, and checks what the
 * rejected-centre screen shows and requests. Each test loads the centre before building the
 * screen.
 */
#include "features/auth/presentation/rejected_center_screen.h"

#include "auth_screen_fixture.h"
#include "core/offline/local_cache_service.h"
#include "core/providers/center_provider.h"

namespace {

class RejectedCenterScreenTest : public AuthScreenTest
{
protected:
    CenterProvider center;

    // Stamps the row with the id that is also saved as the current centre, replacing any id the
    // caller gave, so both cache entries agree.
    void loadCentre(QJsonObject row)
    {
        row.insert("id", "c-1");
        LocalCacheService::instance().saveCenterId(QStringLiteral("c-1"));
        LocalCacheService::instance().saveCenterData(row);
        await(center.finishFromLocalCache(QStringLiteral("offline")));
    }
};

} // namespace

TEST_F(RejectedCenterScreenTest, ShowsTheRejectionReasonOnlyWhenThereIsOne)
{
    loadCentre({ { "approval_status", "rejected" }, { "rejection_reason", "بيانات الترخيص غير مكتملة" } });
    auto *screen = show(new RejectedCenterScreen(*auth, center));
    EXPECT_EQ(find<QLabel>("statusTitle")->text(), QStringLiteral("تم رفض الطلب"));
    EXPECT_TRUE(find<QWidget>("reasonBox")->isVisible());
    EXPECT_EQ(screen->reason(), QStringLiteral("بيانات الترخيص غير مكتملة"));
    // Widgets are found by name, so the first screen goes before a second one with the same names
    // is shown.
    delete screen;

    center.clear();
    loadCentre({ { "approval_status", "rejected" } });
    screen = show(new RejectedCenterScreen(*auth, center));
    EXPECT_FALSE(find<QWidget>("reasonBox")->isVisible());
}

TEST_F(RejectedCenterScreenTest, TheMainActionAsksTheBackendAgainWithoutLeaving)
{
    // The action reads the backend, not the cache, so the row has to exist in both.
    fake.table("centers").insert(QJsonObject { { "id", "c-1" }, { "approval_status", "rejected" } });
    loadCentre({ { "approval_status", "rejected" } });
    show(new RejectedCenterScreen(*auth, center));
    click("statusActionButton");
    ASSERT_TRUE(
        drive([&] { return fake.requestsTo("GET", "/rest/v1/centers").size() == 1 && !center.isLoading(); }));
    EXPECT_TRUE(navigations.isEmpty());
}
