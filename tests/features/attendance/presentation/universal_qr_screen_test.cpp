/*
 * Checks the page that shows a centre's attendance code and renews it every 15 seconds, online
 * from the backend and offline from a cached key. The fixture pushes the page and waits for a code
 * or an error in real time, which leaves the virtual clock and the countdown untouched. Each test
 * then advances that clock by exact amounts, so the tick, the countdown and the pulse can be
 * checked at their limits. The code's text carries either the backend's call number or the time
 * window it was built for, which tells one renewal from the next.
 */
#include "features/attendance/presentation/universal_qr_screen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <memory>
#include <optional>

#include "core/offline/network_monitor.h"
#include "core/routing/app_router.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/attendance/presentation/universal_qr_widgets.h"
#include "shared/widgets/qr_view.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/real_time_limit.h"
#include "support/screen_test.h"

namespace {

// The centre QR page pushed over the barcode desk, signed in to centre "c1". The backend's
// generate_universal_qr answers "UNIVERSAL:SERVER-<n>" and counts its calls.
class UniversalQrScreenTest : public ScreenTest
{
protected:
    UniversalQrScreenTest()
    {
        for (const char *name : { "attendance", "students", "groups", "center_settings" })
            fake.table(QString::fromLatin1(name));
        fake.registerProcedure("generate_universal_qr", [this](const FakeCall &) -> FakeReply {
            // Counted up before the reply is built, so the first code ends in 1 and the number in
            // the latest code equals the calls made so far.
            ++serverCalls;
            return QString("UNIVERSAL:SERVER-%1").arg(serverCalls);
        });
    }

    void pushQr()
    {
        open(QStringLiteral("/attendance/fast-barcode"));
        page = new UniversalQrScreen(attendance);
        // The task is kept in the fixture so that it lives as long as the page is open. Settling
        // by 0 lets the push take effect without using up any of the countdown.
        answer.emplace(router->pushPage(page));
        settle(0);
    }

    // Waits, in real time only, until the page shows that code or the error: virtual time (and with
    // it the countdown) stands still meanwhile.
    bool waitForCode(const QString &payload)
    {
        return QTest::qWaitFor([&] { return qrPayload() == payload; }, RealTimeLimit::of(5'000));
    }
    bool waitForError()
    {
        return QTest::qWaitFor([&] { return shown("qrErrorView") != nullptr; }, RealTimeLimit::of(5'000));
    }

    // While the card is not on screen, as in the error view, this gives an empty string and does
    // not look for the code inside it. The waits can therefore poll it at any moment.
    QString qrPayload() const { return shown("qrCard") ? find<QrView>("qrView")->payload() : QString(); }
    QString seconds() const { return find<QLabel>("countdownSeconds")->text(); }
    UniversalQrScreen *pushed() const { return required(page.data(), QStringLiteral("the centre QR page")); }

    AttendanceRepository attendance { NetworkMonitor::instance() };
    // Turns null when the page is deleted, which is how a test sees that going back has really
    // destroyed it.
    QPointer<UniversalQrScreen> page;
    std::optional<QCoro::Task<QVariant>> answer;
    int serverCalls = 0;
};

} // namespace

TEST_F(UniversalQrScreenTest, OnlineTheCodeIsTheBackendsAndRenewsEveryFifteenSeconds)
{
    signInToCentre();
    pushQr();
    ASSERT_TRUE(waitForCode("UNIVERSAL:SERVER-1"));
    EXPECT_EQ(router->currentPage(), page.data());
    EXPECT_EQ(find<QLabel>("universalQrTitle")->text(), "QR الحضور الموحد");
    EXPECT_NE(shown("countdownNote"), nullptr);

    // One millisecond before the interval ends there must be no second call. The next millisecond
    // completes it.
    clock->advance(14'999);
    EXPECT_EQ(serverCalls, 1);
    clock->advance(1);
    ASSERT_TRUE(waitForCode("UNIVERSAL:SERVER-2"));

    // Back: the page goes, and with it every timer.
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, RealTimeLimit::of(5'000)));
    // A minute would have held four more renewals, so an unchanged count shows that no timer
    // outlived the page.
    clock->advance(60'000);
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(serverCalls, 2);
}

TEST_F(UniversalQrScreenTest, OfflineTheCodeIsBuiltFromTheCachedKey)
{
    signInToCentre();
    // The key is stored after signing in and before the connection is cut, so the page finds it in
    // place when it opens.
    await(AttendanceLocalSource().saveUniversalQrKey("abc123"));
    setOnline(false);
    fake.goAway();
    // The number in the code is the time in milliseconds divided by 15000, rounded down:
    // 1,700,000,000,000 gives 113333333. This moment lies 5 seconds into its window, so 15 seconds
    // later the number is one higher, and the last part of the code changes with it.
    clock->setNow(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
    pushQr();
    ASSERT_TRUE(waitForCode("UNIVERSAL:DEFAULT:113333333:5c02cba6b21c02fadda55fc2a3cf4849"));
    clock->advance(15'000);
    ASSERT_TRUE(waitForCode("UNIVERSAL:DEFAULT:113333334:7572250913fbde6ec5e8157101e365c4"));
    // Both codes were built on this machine, without a single answer from the backend.
    EXPECT_EQ(serverCalls, 0);
}

TEST_F(UniversalQrScreenTest, WithoutAKeyTheErrorStaysUntilTheBackendAnswersAgain)
{
    signInToCentre();
    setOnline(false);
    fake.goAway();
    pushQr();
    ASSERT_TRUE(waitForError());
    EXPECT_EQ(find<QLabel>("qrErrorText")->text(), "فشل تحميل QR — تأكد من الاتصال بالإنترنت");
    EXPECT_NE(shown("retryButton"), nullptr);
    EXPECT_EQ(shown("countdown"), nullptr);

    // A retry 5 seconds into the rhythm fails again and starts the countdown afresh.
    clock->advance(5'000);
    // The countdown keeps running behind the error view, although it is not displayed there.
    EXPECT_EQ(pushed()->secondsLeft(), 10);
    click("retryButton");
    // The retry puts the countdown back to 15 but does not move the page's own tick, which is
    // still due 15 seconds after opening, 10 seconds from now.
    EXPECT_EQ(pushed()->secondsLeft(), 15);
    ASSERT_TRUE(waitForError());
    // The page's own tick, 10 seconds later, cuts that countdown short.
    clock->advance(9'000);
    // Fourteen seconds have passed since opening and nine since the retry, so the countdown reads
    // 15 less 9.
    EXPECT_EQ(pushed()->secondsLeft(), 6);

    // Once online, that tick shows the code without a retry.
    fake.comeBack();
    setOnline(true);
    // This second completes the 15 since opening. The tick fetches the code with 5 seconds still
    // left on the countdown, and that starts again at 15.
    clock->advance(1'000);
    ASSERT_TRUE(waitForCode("UNIVERSAL:SERVER-1"));
    EXPECT_EQ(seconds(), "15");
    EXPECT_NE(shown("countdown"), nullptr);
}

TEST_F(UniversalQrScreenTest, TheCountdownRunsFromFifteenToZeroInItsColours)
{
    signInToCentre();
    pushQr();
    ASSERT_TRUE(waitForCode("UNIVERSAL:SERVER-1"));
    // One sample from each band. The cases below fix the borders: 9 is still green, 8 to 5 are
    // orange, and 4 and less are red.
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
    } cases[] = { { 0, "15", green }, { 1, "14", green }, { 6, "9", green }, { 7, "8", orange },
        { 10, "5", orange }, { 11, "4", red }, { 14, "1", red }, { 15, "15", green } };
    // The cases give seconds since opening, while the clock takes steps. Going from 7 to 10
    // therefore advances 3000 ms, and the list has to stay in ascending order.
    int at = 0;
    auto *ring = find<CountdownRing>("countdownRing");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        clock->advance((c.elapsed - at) * 1000);
        at = c.elapsed;
        EXPECT_EQ(seconds(), c.shown);
        EXPECT_EQ(ring->color(), c.colour);
        // The ring shows the share of time left, so 8 seconds fill 8/15 of it. In the last case
        // the 15 seconds are over and the ring is full again.
        EXPECT_NEAR(ring->fraction(), QString(c.shown).toDouble() / 15, 1e-9);
    }
}

TEST_F(UniversalQrScreenTest, TheCardPulsesBetweenNinetyFiveAndAHundredPercent)
{
    signInToCentre();
    pushQr();
    ASSERT_TRUE(waitForCode("UNIVERSAL:SERVER-1"));
    // The starting values lie outside the card's range on the far side, so the first sample
    // replaces both.
    qreal low = 2;
    qreal high = 0;
    for (int step = 0; step < 40; ++step) {
        // Forty steps of 40 ms sample 1.6 seconds of the pulse. A sample can miss the exact
        // turning point, which the tolerance of 0.005 below allows for.
        clock->advance(40);
        low = std::min(low, find<QrPulseCard>("qrCard")->scale());
        high = std::max(high, find<QrPulseCard>("qrCard")->scale());
    }
    EXPECT_NEAR(low, 0.95, 0.005);
    EXPECT_NEAR(high, 1.0, 0.005);
}
