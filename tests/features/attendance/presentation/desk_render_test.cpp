#include "features/attendance/presentation/desk_fixture.h"

#include <memory>

#include "app/app_scope.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/attendance/presentation/universal_qr_screen.h"
#include "support/await.h"
#include "support/readability.h"

namespace {

using DeskRenderTest = DeskTest;

} // namespace

TEST_F(DeskRenderTest, TheDeskWithAPaidAndADebtorCheckIn)
{
    renderAll("attendance", "barcode_desk", [&]() -> QWidget * {
        // Each language and theme opens the desk afresh, so each starts with an empty list.
        open(route, 1280, 860);
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        drive([&] { return shown("groupSelector") != nullptr; });
        settle(4'000);
        scan("STD-s1");
        settle(4'000);
        scan("s2");
        EXPECT_EQ(recentNames().size(), 2);
        expectReadableTexts(&window, "barcode desk");
        return nullptr;
    });
}

TEST_F(DeskRenderTest, TheCentreQrWithItsRing)
{
    fake.comeBack();
    setOnline(true);
    await(AttendanceLocalSource().saveUniversalQrKey("abc123"));
    setOnline(false);
    fake.goAway();
    std::unique_ptr<UniversalQrScreen> page;
    renderAll("attendance", "centre_qr", [&]() -> QWidget * {
        page = std::make_unique<UniversalQrScreen>(scope->attendanceRepository());
        page->resize(1100, 860);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget *>("qrCard")->isVisible(); }, 5'000));
        clock->advance(6'000);
        expectReadableTexts(page.get(), "centre QR");
        return page.get();
    });
}
