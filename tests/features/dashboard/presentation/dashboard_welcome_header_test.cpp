/*
 * Checks the texts and colours of the welcome header's chips and greeting while what they depend
 * on changes: the connection, the sync engine, the language, the date and the centre's billing
 * data. A test signs in, sets the connection, the clock or the engine as needed, and then shows
 * one header. The later changes are made behind that header's back, so a passing check means that
 * the header followed them by itself. The label texts are read by object name through textOf().
 */
#include "features/dashboard/presentation/dashboard_welcome_header_widget.h"

#include <QPushButton>
#include <QTest>

#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "dashboard_views_fixture.h"
#include "features/dashboard/presentation/dashboard_chip.h"
#include "support/real_time_limit.h"

namespace {

// Holds a synchronisation run until virtual time moves on a second.
class HeldSyncStage final : public SyncStage
{
public:
    // The wait is on virtual time, so the engine stays in its syncing state until a test advances
    // the clock by 1000, however long the real checks take.
    QCoro::Task<> run(SyncService &) override { co_await Async::delay(1000); }
};

class WelcomeHeaderTest : public DashboardViewsTest
{
protected:
    // Call it after signIn(), which makes the centre context dereferenced here.
    DashboardWelcomeHeaderWidget *showHeader(int width = 1280)
    {
        return place(new DashboardWelcomeHeaderWidget(*center, NetworkMonitor::instance()), width);
    }

    QString syncChipText() const { return textOf(QStringLiteral("syncChipText")); }
};

} // namespace

TEST_F(WelcomeHeaderTest, TheSyncChipFollowsTheConnectionAndTheEngineAsTheyChange)
{
    signIn();
    // The connection is cut before the three operations are queued, so that they are still pending
    // at the first step.
    setOnline(false);
    for (const char *id : { "s1", "s2", "s3" })
        sync->addSyncOperation(SyncOperation::pending(SyncOperationType::Create, "students", id, {}));
    sync->addStage(std::make_shared<HeldSyncStage>());
    showHeader();

    // The steps share one header and one engine, and each starts from what the step before left.
    // Their order is part of the test: the run started in the third is still held in the fourth
    // and ends in the fifth.
    const struct
    {
        const char *name;
        std::function<void()> act;
        const char *text;
        QColor color;
    } steps[] = {
        { "offline with 3 pending", [] {}, "أوفلاين (البيانات مؤمنة محلياً)", QColor(0xD97706) },
        { "online, idle with 3 pending", [] { setOnline(true); }, "3 تغيير في انتظار الرفع",
            QColor(0x9333EA) },
        { "syncing",
            [this] {
                // Started without being awaited: the run cannot end before the clock moves, which
                // happens two steps later.
                Async::start(sync->syncAll());
                EXPECT_TRUE(QTest::qWaitFor(
                    [this] { return sync->status() == SyncStatus::Syncing; }, RealTimeLimit::of(5000)));
            },
            "جاري المزامنة مع الخادم...", QColor(0x0284C7) },
        { "offline wins over syncing", [] { setOnline(false); }, "أوفلاين (البيانات مؤمنة محلياً)",
            QColor(0xD97706) },
        { "the run ended with nothing pending",
            [this] {
                // The connection comes back before the clock moves, so the held run goes on and
                // ends online. Advancing by 1000 is just what the held stage waits for.
                setOnline(true);
                clock->advance(1000);
                // Moving the clock lets the stage resume, but the rest of the run still needs the
                // event loop.
                EXPECT_TRUE(QTest::qWaitFor([this] { return !sync->isRunning(); }, RealTimeLimit::of(5000)));
            },
            "محاذاة سحابية كاملة", QColor(0x059669) },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(syncChipText(), QString::fromUtf8(step.text));
        EXPECT_EQ(find<QLabel>("syncChipText")->palette().color(QPalette::WindowText), step.color);
    }
}

TEST_F(WelcomeHeaderTest, WithoutASyncEngineTheChipTellsOnlyOfflineFromSynced)
{
    signIn();
    // Taken out of the locator before the header is made, so the header finds no engine. The
    // fixture's `sync` still owns it, which is why an operation can be queued on it below.
    ServiceLocator::instance().unregister<SyncService>();
    setOnline(false);
    showHeader();
    EXPECT_EQ(syncChipText(), "أوفلاين (البيانات مؤمنة محلياً)");
    setOnline(true);
    EXPECT_EQ(syncChipText(), "محاذاة سحابية كاملة");
    sync->addSyncOperation(SyncOperation::pending(SyncOperationType::Create, "students", "s1", {}));
    EXPECT_EQ(syncChipText(), "محاذاة سحابية كاملة") << "an engine the header never found is not followed";
}

TEST_F(WelcomeHeaderTest, TheDateChipNamesTheDayAndMonthInTheLanguageWithWesternDigits)
{
    // Four days in a row check the names of the days, 1 May shows that a day of one digit gets no
    // leading zero, and 31 December checks the end of a year. The Arabic comma stands in the
    // English text too.
    const struct
    {
        QDate date;
        const char *arabic;
        const char *english;
    } cases[] = {
        { QDate(2026, 1, 16), "الجمعة، 16 يناير", "Friday، 16 January" },
        { QDate(2026, 1, 17), "السبت، 17 يناير", "Saturday، 17 January" },
        { QDate(2026, 1, 18), "الأحد، 18 يناير", "Sunday، 18 January" },
        { QDate(2026, 1, 19), "الإثنين، 19 يناير", "Monday، 19 January" },
        { QDate(2026, 5, 1), "الجمعة، 1 مايو", "Friday، 1 May" },
        { QDate(2025, 12, 31), "الأربعاء، 31 ديسمبر", "Wednesday، 31 December" },
    };
    // dateText() is static and takes its language as an argument, so this part needs neither a
    // sign-in nor a header.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(
            DashboardWelcomeHeaderWidget::dateText(c.date, AppStrings(QLocale(QLocale::Arabic))), c.arabic);
        EXPECT_EQ(
            DashboardWelcomeHeaderWidget::dateText(c.date, AppStrings(QLocale(QLocale::English))), c.english);
    }

    signIn();
    // The clock is set before the header is shown, so its first text is already that of the 16th.
    clock->setNow(QDateTime(QDate(2026, 1, 16), QTime(9, 0)));
    showHeader();
    EXPECT_EQ(textOf("dateChipText"), "الجمعة، 16 يناير");
    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    // The chip is read right after this call, without settle(), so the header has to rewrite the
    // date while the theme is being applied.
    ThemeManager::instance().apply(ThemeMode::light, "en");
    EXPECT_EQ(textOf("dateChipText"), "Friday، 16 January");
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

TEST_F(WelcomeHeaderTest, GreetsTheCentreByNameAndFollowsItsBillingSystem)
{
    signIn();
    showHeader();
    EXPECT_EQ(textOf("greetingLabel"), "مرحباً، سنتر النور 👋");
    EXPECT_EQ(textOf("taglineLabel"), "لوحة القيادة الذكية لمرصاد الأداء والعمليات اليومية");

    const struct
    {
        const char *wire;
        const char *shown;
    } cases[] = {
        { "per_session", "نظام الدفع: بالحصة" },
        { "mixed", "نظام الدفع: مختلط" },
        { "disabled", "نظام الدفع: معطّل" },
        { "monthly", "نظام الدفع: شهري" },
    };
    // The header stays the same through all the rows, so each text has to replace the one before
    // it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wire);
        // The change is made in the backend's table and reaches the chip only by way of the centre
        // context, which loadCenterData() makes read it.
        fake.table("centers").update(
            "id", centreId, QJsonObject { { "billing_config", QJsonObject { { "billing_type", c.wire } } } });
        await(center->loadCenterData());
        EXPECT_EQ(textOf("billingChipText"), c.shown);
    }
}
