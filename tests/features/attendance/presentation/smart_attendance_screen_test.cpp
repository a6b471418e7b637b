/*
 * Drives the page of a scheduled session through its whole life: renewing the code, polling the
 * figures, failing and recovering, ending, working offline and being left. The fixture's push
 * method brings the page up with its first code, and the tests then step virtual time by the
 * page's two intervals, 15 seconds for the code and 5 for the status. Waits on the real event loop
 * follow each step, because an answer reaches the widgets later than the clock tick that asked for
 * it. Request counts show what the timers did, and label texts show what the user sees of it.
 */
#include "session_screens_fixture.h"
#include "support/real_time_limit.h"

namespace {

using SmartSessionTest = SessionScreensTest;

TEST_F(SmartSessionTest, RenewsTheCodeEveryFifteenSeconds)
{
    // One text for each expected fetch: at opening, after 15 seconds and after 30. The refresh
    // further down finds the list empty and gets the fallback code, so it is checked by request
    // count and not by payload.
    qrTexts = QStringList { "QR-A", "QR-B", "QR-C" };
    SmartAttendanceScreen *page = pushSmart();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(label("sessionTitle"), "الحضور الذكي - فيزياء أ");
    EXPECT_EQ(find<QrView>("smartQr")->payload(), "QR-A");
    EXPECT_EQ(label("qrCaption"), "رمز مشفر - يتغير كل 15 ثانية");

    // One second short of the interval the first code must still be there. The next second
    // completes the 15 and brings the second code.
    pass(14000);
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(find<QrView>("smartQr")->payload(), "QR-A");
    pass(1000);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return find<QrView>("smartQr")->payload() == "QR-B"; }, RealTimeLimit::of(3000)));
    pass(15000);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return find<QrView>("smartQr")->payload() == "QR-C"; }, RealTimeLimit::of(3000)));
    EXPECT_EQ(requests(qrPath), 3);
    // Thirty seconds have passed, which allows six timed polls on top of the one made at opening.
    // The check asks for a lower bound only, so it does not depend on the exact count.
    EXPECT_GE(requests(statusPath), 6) << "the status every 5 seconds";

    // The refresh action fetches both at once and leaves the rhythm alone.
    const qsizetype qrBefore = requests(qrPath);
    click("refreshButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests(qrPath) == qrBefore + 1; }, RealTimeLimit::of(3000)));
    // The refresh added one code request. Fourteen more seconds must add none, and the fifteenth
    // adds the regular one, so an extra fetch does not set off a second series of timed ones.
    pass(14000);
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(requests(qrPath), qrBefore + 1);
    pass(1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests(qrPath) == qrBefore + 2; }, RealTimeLimit::of(3000)));
}

TEST_F(SmartSessionTest, ShowsTheFiguresAndArrivalsAsPolled)
{
    // The reply leaves out the absent count, so the page has to work it out: 8 enrolled less 3
    // present gives the 5 expected below. The three arrivals are a complete one, one with neither
    // name nor time, and one whose time cannot be parsed.
    status = QJsonObject { { "present_count", 3 }, { "total_students", 8 }, { "attendance_rate", 37.5 },
        { "time_remaining_seconds", 5400 },
        { "present_students",
            QJsonArray { student("سارة علي", "present", "2026-03-10T08:05:09Z"), student("", "late", ""),
                student("منى", "present", "not a time") } } };
    pushSmart();
    EXPECT_EQ(label("presentFigure"), "3");
    EXPECT_EQ(label("absentFigure"), "5");
    EXPECT_EQ(label("totalFigure"), "8");
    // The bar counts in tenths of a percent, so 37.5 becomes 375 and the half is not lost.
    EXPECT_EQ(find<QProgressBar>("presentBar")->value(), 375);
    EXPECT_EQ(label("rateText"), "نسبة الحضور: 37.5%");
    // 5400 seconds are one hour and a half.
    EXPECT_EQ(label("timeLeftPill"), "01:30:00");
    EXPECT_EQ(shown("offlineNotice"), nullptr);

    // Qt shows widgets added to a shown layout on its next turn of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() == 3; }, RealTimeLimit::of(2000)));
    const QList<CheckInRow *> arrivals = rows();
    EXPECT_EQ(arrivals[0]->name(), "سارة علي");
    // The reply's 08:05:09 is UTC. Cairo is two hours ahead on that March day, and the Arabic
    // suffix marks the morning.
    EXPECT_EQ(arrivals[0]->detail(), "10:05:09 ص");
    // A missing name is replaced by a general word for a user, and a missing or unreadable time by
    // a dash, so a faulty entry still takes its row.
    EXPECT_EQ(arrivals[1]->name(), "مستخدم");
    EXPECT_EQ(arrivals[1]->detail(), "-");
    EXPECT_TRUE(arrivals[1]->isLate());
    EXPECT_EQ(arrivals[2]->detail(), "-");

    // The next poll: nobody enrolled, a whole rate, no time left given.
    struct Case
    {
        QJsonObject status;
        QString rate;
    };
    // A whole rate loses its decimals, 66.67 keeps both, and a missing rate reads as 0.0%. Each
    // reply also lacks the remaining time and the arrivals, so the clock must fall to zero and the
    // earlier three rows must go.
    const Case cases[] = {
        { QJsonObject { { "total_students", 0 }, { "present_count", 0 }, { "attendance_rate", 75 } },
            "نسبة الحضور: 75%" },
        { QJsonObject { { "total_students", 3 }, { "present_count", 2 }, { "attendance_rate", 66.67 } },
            "نسبة الحضور: 66.67%" },
        { QJsonObject { { "total_students", 0 } }, "نسبة الحضور: 0.0%" },
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.rate.toStdString());
        status = item.status;
        pass(SmartAttendanceScreen::statusIntervalMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return label("rateText") == item.rate; }, RealTimeLimit::of(3000)));
        EXPECT_EQ(label("timeLeftPill"), "00:00:00");
        EXPECT_TRUE(rows().isEmpty());
    }
    // The last case sent no rate, so the bar has to drop back to zero instead of keeping the 66.67
    // of the poll before.
    EXPECT_EQ(find<QProgressBar>("presentBar")->value(), 0);
}

TEST_F(SmartSessionTest, WaitsForAFirstGoodPollAndKeepsFiguresWhenOneFails)
{
    statusError = "not yet";
    // The first poll is refused, so this must not wait for loading to end. The code arrives
    // independently of the status.
    QPointer<SmartAttendanceScreen> page = pushSmart(false);
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests(statusPath) > 0; }, RealTimeLimit::of(3000)));
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // The request has been made and answered by now, so the page is still loading because of the
    // refusal and not because the answer is outstanding.
    EXPECT_TRUE(page->isLoading());
    EXPECT_NE(shown("smartSessionLoading"), nullptr);
    EXPECT_TRUE(console.filter("Error fetching status: ").size() > 0);

    statusError.reset();
    status = QJsonObject { { "present_count", 4 }, { "total_students", 5 } };
    pass(SmartAttendanceScreen::statusIntervalMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, RealTimeLimit::of(3000)));
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(label("presentFigure"), "4");

    // Once a good poll has been shown, a failed one must neither bring the loading view back nor
    // blank the figures.
    statusError = "gone";
    pass(SmartAttendanceScreen::statusIntervalMs);
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(label("presentFigure"), "4");

    // "تمديد الوقت" does nothing at all.
    const qsizetype all = fake.requests().size();
    click("extendButton");
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(fake.requests().size(), all);
    EXPECT_EQ(label("presentFigure"), "4");
}

TEST_F(SmartSessionTest, EndingAsksFirstAndReportsAFailure)
{
    QPointer<SmartAttendanceScreen> page = pushSmart();
    click("endSessionButton");
    answerEndQuestion(false);
    // Declining the question must not reach the backend.
    EXPECT_EQ(requests(endPath), 0);

    endError = "Session already closed";
    click("endSessionButton");
    answerEndQuestion(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackBarText().startsWith("فشل: "); }, RealTimeLimit::of(5000)));
    // The shown text is the program's own wording, that the server refused and the reason is in
    // the log. The backend's English message is not put before the user.
    EXPECT_TRUE(snackBarText().contains("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام."))
        << snackBarText().toStdString();
    EXPECT_FALSE(page.isNull());

    endError.reset();
    click("endSessionButton");
    answerEndQuestion(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, RealTimeLimit::of(5000)));
    // The refused attempt and the accepted one make two. The declined question made no call.
    EXPECT_EQ(endCalls.size(), 2);
    EXPECT_EQ(endCalls.last().value("p_session_id"), "s1");
}

TEST_F(SmartSessionTest, OfflineSaysTheFiguresAreStaleAndRefusesToEnd)
{
    setOnline(false);
    // The monitor and the backend are switched off separately: one is what the program believes
    // about the connection, the other makes a request that is sent anyway fail.
    fake.goAway();
    const qint64 before = Clock::instance().now().toMSecsSinceEpoch();
    QPointer<SmartAttendanceScreen> page = pushSmart();
    ASSERT_FALSE(page.isNull());
    // Without the backend the page builds the code from the session id and the current time in
    // milliseconds. Virtual time stands still during the push, so the reading taken beforehand
    // matches exactly.
    EXPECT_EQ(find<QrView>("smartQr")->payload(), "SESSION:s1:" + QString::number(before));
    EXPECT_EQ(label("offlineNotice"), "غير متصل - الأرقام غير محدثة");
    // Loading ends without an answer here, and the figures stand at zero beside the notice that
    // they are not up to date.
    EXPECT_EQ(label("presentFigure"), "0");
    EXPECT_EQ(label("timeLeftPill"), "00:00:00");

    pass(SmartAttendanceScreen::qrIntervalMs);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return find<QrView>("smartQr")->payload() == "SESSION:s1:" + QString::number(before + 15000); },
        RealTimeLimit::of(3000)));

    click("endSessionButton");
    answerEndQuestion(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBarText().isEmpty(); }, RealTimeLimit::of(3000)));
    // The refusal names the missing connection, and the page stays open so that the session can be
    // ended later.
    EXPECT_EQ(snackBarText(), "فشل: يجب توفر اتصال بالإنترنت لتعديل البيانات");
    EXPECT_FALSE(page.isNull());
    fake.comeBack();
}

TEST_F(SmartSessionTest, LeavingStopsTheTimers)
{
    SmartAttendanceScreen *page = pushSmart();
    leave(page);
    const qsizetype polls = requests(statusPath);
    const qsizetype codes = requests(qrPath);
    // Forty-five seconds would have held three code renewals and nine polls. Leaving also must not
    // end the session, hence the check for no end call.
    pass(45000);
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(requests(statusPath), polls);
    EXPECT_EQ(requests(qrPath), codes);
    EXPECT_EQ(requests(endPath), 0);
}

} // namespace
