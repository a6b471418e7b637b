#include "session_screens_fixture.h"
#include "support/real_time_limit.h"

namespace {

using SessionScreensRender = SessionScreensTest;

// Closes the session page on top, if any, so that the next one is built in the theme and
// language just applied.
void closeTopSession(AppRouter *router, QWidget *window)
{
    for (QWidget *page : window->findChildren<QWidget *>()) {
        if ((page->objectName() == "qrAttendanceScreen" || page->objectName() == "smartAttendanceScreen")
            && page->isVisible()) {
            QPointer<QWidget> watched(page);
            router->pop();
            EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, RealTimeLimit::of(3000)));
            return;
        }
    }
}

} // namespace

// Written into the test-output folder "attendance_sessions": the live session with a code, a
// countdown and three arrivals (one late), the live page offline, and the scheduled session, in
// Arabic and English, light and dark.
TEST_F(SessionScreensRender, TheLiveOfflineAndScheduledSessions)
{
    const QJsonArray arrivals { student("سارة علي محمود", "present", "2026-01-15T08:02:00Z"),
        student("عمر خالد", "late", "2026-01-15T08:21:30Z"),
        student("منى حسن إبراهيم", "present", "2026-01-15T08:05:10Z") };
    status = QJsonObject { { "total_students", 12 }, { "present_count", 2 }, { "late_count", 1 },
        { "absent_count", 9 }, { "attendance_rate", 25.0 }, { "time_remaining_seconds", 4980 },
        { "present_students", arrivals } };
    const QStringList live = renderAll("attendance_sessions", "qr_live", [this]() -> QWidget * {
        closeTopSession(router, &window);
        setSession(83 * 60 + 20);
        pushLive();
        return nullptr;
    });
    EXPECT_EQ(live.size(), 4);

    setOnline(false);
    const QStringList offline = renderAll("attendance_sessions", "qr_offline", [this]() -> QWidget * {
        closeTopSession(router, &window);
        pushLive();
        return nullptr;
    });
    EXPECT_EQ(offline.size(), 4);
    setOnline(true);

    qrTexts = QStringList { "SESSION-CODE-1", "SESSION-CODE-2", "SESSION-CODE-3", "SESSION-CODE-4" };
    const QStringList scheduled = renderAll("attendance_sessions", "smart_session", [this]() -> QWidget * {
        closeTopSession(router, &window);
        pushSmart();
        return nullptr;
    });
    EXPECT_EQ(scheduled.size(), 4);
}
