#include "features/attendance/presentation/universal_qr_screen.h"

#include <QAbstractButton>
#include <QLabel>

#include <memory>
#include <optional>

#include "app/app_scope.h"
#include "core/routing/app_router.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/attendance/presentation/universal_qr_widgets.h"
#include "shared/widgets/qr_view.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

namespace {

// The centre QR page pushed over the barcode desk, signed in to centre "c1". The backend's
// generate_universal_qr answers "UNIVERSAL:SERVER-<n>" and counts its calls.
class UniversalQrScreenTest : public ScreenTest
{
protected:
    UniversalQrScreenTest()
    {
        for (const char *name : {"attendance", "students", "groups", "center_settings"})
            fake.table(QString::fromLatin1(name));
        fake.registerProcedure("generate_universal_qr", [this](const FakeCall &) -> FakeReply {
            ++serverCalls;
            return QString("UNIVERSAL:SERVER-%1").arg(serverCalls);
        });
    }

    void pushQr()
    {
        open(QStringLiteral("/attendance/fast-barcode"));
        page = new UniversalQrScreen(scope->attendanceRepository());
        answer.emplace(router->pushPage(page));
        settle(0);
    }

    // Waits for the fetch under way to end.
    void waitForFetch()
    {
        ASSERT_TRUE(drive([&] { return !shown("qrLoading") && (shown("qrErrorView") || shown("qrCard")); }));
    }

    QString qrPayload() const { return shown("qrCard") ? find<QrView>("qrView")->payload() : QString(); }
    QString seconds() const { return find<QLabel>("countdownSeconds")->text(); }

    QPointer<UniversalQrScreen> page;
    std::optional<QCoro::Task<QVariant>> answer;
    int serverCalls = 0;
};

} // namespace

TEST_F(UniversalQrScreenTest, OnlineTheCodeIsTheBackendsAndRenewsEveryFifteenSeconds)
{
    signInToCentre();
    pushQr();
    waitForFetch();
    EXPECT_EQ(qrPayload(), "UNIVERSAL:SERVER-1");
    EXPECT_TRUE(router->shell() == nullptr || router->shell()->isAncestorOf(page));
    EXPECT_EQ(find<QLabel>("universalQrTitle")->text(), "QR الحضور الموحد");
    EXPECT_NE(shown("countdownNote"), nullptr);

    clock->advance(15'000);
    waitForFetch();
    EXPECT_EQ(qrPayload(), "UNIVERSAL:SERVER-2");

    // Back: the page goes, and with it every timer.
    click("backButton");
    settle(0);
    EXPECT_TRUE(drive([&] { return page.isNull(); }));
    const int calls = serverCalls;
    clock->advance(60'000);
    settle();
    EXPECT_EQ(serverCalls, calls);
}

TEST_F(UniversalQrScreenTest, OfflineTheCodeIsBuiltFromTheCachedKey)
{
    signInToCentre();
    await(AttendanceLocalSource().saveUniversalQrKey("abc123"));
    setOnline(false);
    clock->setNow(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
    pushQr();
    waitForFetch();
    EXPECT_EQ(qrPayload(), "UNIVERSAL:DEFAULT:113333333:5c02cba6b21c02fadda55fc2a3cf4849");
    clock->advance(15'000);
    waitForFetch();
    EXPECT_EQ(qrPayload(), "UNIVERSAL:DEFAULT:113333334:7572250913fbde6ec5e8157101e365c4");
    EXPECT_EQ(serverCalls, 0);
}

TEST_F(UniversalQrScreenTest, WithoutAKeyTheErrorStaysUntilTheBackendAnswersAgain)
{
    signInToCentre();
    setOnline(false);
    pushQr();
    waitForFetch();
    EXPECT_EQ(find<QLabel>("qrErrorText")->text(), "فشل تحميل QR — تأكد من الاتصال بالإنترنت");
    EXPECT_NE(shown("retryButton"), nullptr);
    EXPECT_EQ(shown("countdown"), nullptr);

    // Retry offline fails again and starts the countdown afresh.
    clock->advance(5'000);
    EXPECT_EQ(page->secondsLeft(), 10);
    click("retryButton");
    EXPECT_EQ(page->secondsLeft(), 15);
    waitForFetch();
    EXPECT_NE(shown("qrErrorView"), nullptr);

    // Once online, the next tick of the page's own rhythm shows the code without a retry.
    setOnline(true);
    clock->advance(10'000);
    waitForFetch();
    EXPECT_EQ(qrPayload(), "UNIVERSAL:SERVER-1");
    EXPECT_EQ(seconds(), "15");
}

TEST_F(UniversalQrScreenTest, TheCountdownRunsFromFifteenToZeroInItsColours)
{
    signInToCentre();
    pushQr();
    waitForFetch();
    const QColor green = UniversalQrScreen::_countdownColor(15);
    const QColor orange = UniversalQrScreen::_countdownColor(8);
    const QColor red = UniversalQrScreen::_countdownColor(4);
    EXPECT_NE(green, orange);
    EXPECT_NE(orange, red);
    const struct
    {
        int elapsed;
        const char *shown;
        QColor colour;
    } cases[] = {{0, "15", green}, {1, "14", green}, {6, "9", green}, {7, "8", orange},
                 {10, "5", orange}, {11, "4", red}, {14, "1", red}};
    int at = 0;
    auto *ring = find<CountdownRing>("countdownRing");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        clock->advance((c.elapsed - at) * 1000);
        at = c.elapsed;
        EXPECT_EQ(seconds(), c.shown);
        EXPECT_EQ(ring->color(), c.colour);
        EXPECT_NEAR(ring->fraction(), QString(c.shown).toDouble() / 15, 1e-9);
    }
    clock->advance(999);
    EXPECT_EQ(seconds(), "0");
    clock->advance(1);
    waitForFetch();
    EXPECT_EQ(seconds(), "15");
}

TEST_F(UniversalQrScreenTest, TheCardPulsesBetweenNinetyFiveAndAHundredPercent)
{
    signInToCentre();
    pushQr();
    waitForFetch();
    qreal low = 2;
    qreal high = 0;
    for (int step = 0; step < 40; ++step) {
        clock->advance(40);
        low = std::min(low, find<QrPulseCard>("qrCard")->scale());
        high = std::max(high, find<QrPulseCard>("qrCard")->scale());
    }
    EXPECT_NEAR(low, 0.95, 0.005);
    EXPECT_NEAR(high, 1.0, 0.005);
}
