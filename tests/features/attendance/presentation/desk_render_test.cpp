/*
 * Draws two attendance pages, the barcode desk and the centre's QR page, through renderAll, which
 * is given a builder that returns the widget to draw. The screens are built directly on the
 * fixture's own repositories rather than opened by route. Each builder first brings its page to
 * the state worth drawing and checks its texts with expectReadableTexts.
 */
#include "features/attendance/presentation/desk_fixture.h"

#include <memory>

#include "core/offline/network_monitor.h"
#include "core/theme/style_role.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/attendance/presentation/universal_qr_screen.h"
#include "features/groups/data/groups_repository.h"
#include "features/payments/data/payment_repository.h"
#include "support/await.h"
#include "support/readability.h"
#include "support/real_time_limit.h"

namespace {

class DeskRenderTest : public DeskTest
{
protected:
    AttendanceRepository attendance { NetworkMonitor::instance() };
    GroupsRepository groups { NetworkMonitor::instance() };
    PaymentRepository payments { NetworkMonitor::instance() };
};

} // namespace

TEST_F(DeskRenderTest, TheDeskWithAPaidAndADebtorCheckIn)
{
    // Lives outside the builder because the returned raw pointer is used after the builder ends.
    // The next assignment destroys the previous desk, once the new one has been constructed.
    std::unique_ptr<FastBarcodeAttendanceScreen> desk;
    renderAll("attendance", "barcode_desk", [&]() -> QWidget * {
        // A fresh desk in each language and theme, on a day of its own so that nobody is checked in yet.
        clock->setNow(clock->now().addDays(1));
        desk = std::make_unique<FastBarcodeAttendanceScreen>(
            attendance, groups, payments, studentsRepository());
        StyleRole::set(desk.get(), StyleRole::page);
        desk->resize(1280, 860);
        desk->show();
        desk->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(desk.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            auto *groups = desk->findChild<QWidget *>("groupSelector");
            return groups && groups->isVisible();
        }));
        // Ali is found by his student code and Mona by her plain id, so the list holds one paid
        // and one debtor check-in.
        for (const QString code : { "STD-s1", "s2" }) {
            QTest::keyClicks(QApplication::focusWidget(), code);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return desk->bloc().state().as<FastBarcodeResult>() != nullptr; }));
        }
        settle();
        EXPECT_EQ(desk->recentResults().size(), 2);
        expectReadableTexts(desk.get(), "barcode desk");
        return desk.get();
    });
}

TEST_F(DeskRenderTest, TheCentreQrWithItsRing)
{
    // The backend returns before the connection and leaves after it, so the machine is never
    // online with nobody to answer. The key is saved in between.
    fake.comeBack();
    setOnline(true);
    await(AttendanceLocalSource().saveUniversalQrKey("abc123"));
    setOnline(false);
    fake.goAway();
    std::unique_ptr<UniversalQrScreen> page;
    renderAll("attendance", "centre_qr", [&]() -> QWidget * {
        page = std::make_unique<UniversalQrScreen>(attendance);
        page->resize(1100, 860);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                auto *card = page->findChild<QWidget *>("qrCard");
                return card && card->isVisible();
            },
            RealTimeLimit::of(5'000)));
        // The page is drawn six seconds into its life by the test clock, not at its first instant.
        clock->advance(6'000);
        expectReadableTexts(page.get(), "centre QR");
        return page.get();
    });
}
