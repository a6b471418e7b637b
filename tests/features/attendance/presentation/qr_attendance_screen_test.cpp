/*
 * Runs the live session screen against a fake backend whose answers the tests choose through
 * `session`, `status` and the error texts, each set before the action it should affect. pushLive()
 * opens the screen and pass() moves time on, which drives both the countdown and the polls.
 * Answers arrive through the event loop, so results are awaited, and the counts of requests to
 * statusPath and endPath show what was really sent.
 */
#include "session_screens_fixture.h"
#include "support/real_time_limit.h"

namespace {

using LiveSessionTest = SessionScreensTest;

TEST_F(LiveSessionTest, CountsDownToTheClosingTimeInBlueThenRed)
{
    struct Case
    {
        qint64 secondsLeft;
        QString shown;
        Tone tone;
    };
    // The first two cases sit on either side of the colour change: 300 seconds are still blue, 299
    // are red. 3725 seconds are 1 h 2 min 5 s, so an hours part appears, and a time already past
    // is shown as zero.
    const Case cases[] = {
        { 300, "05:00", Tone::blue },
        { 299, "04:59", Tone::red },
        { 3725, "01:02:05", Tone::blue },
        { -60, "00:00", Tone::red },
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.secondsLeft);
        setSession(item.secondsLeft);
        QRAttendanceScreen *page = pushLive();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(label("countdownPill"), item.shown);
        EXPECT_EQ(tone("countdownPill"), item.tone);
        // Each page is closed before the next opens, so a lookup by name can meet only the page of
        // the current case.
        leave(page);
    }

    // Each second takes one off, and a closed door stays at zero.
    setSession(2);
    pushLive();
    EXPECT_EQ(label("countdownPill"), "00:02");
    pass(1000);
    EXPECT_EQ(label("countdownPill"), "00:01");
    // Three seconds pass with one left, which takes the time two seconds beyond closing; the text
    // must stop at zero and not turn negative.
    pass(3000);
    EXPECT_EQ(label("countdownPill"), "00:00");
}

TEST_F(LiveSessionTest, ShowsTheCodeTimesAndArrivalsInLocalTime)
{
    session = QJsonObject { { "session_id", "s1" }, { "session_token", "TOKEN-XYZ" },
        { "closes_at", "2026-03-10T14:00:00Z" }, { "on_time_until", "2026-03-10T12:15:00Z" } };
    // The odd values are deliberate edges: 7.9 absentees are shown as 7, cut off and not rounded,
    // and the last arrival has neither name, status nor time.
    status = QJsonObject { { "total_students", 10 }, { "present_count", 2 }, { "late_count", 1 },
        { "absent_count", 7.9 }, { "attendance_rate", 75.0 },
        { "present_students",
            QJsonArray { student("سارة علي", "present", "2026-03-10T12:05:00Z"),
                student("عمر حسن", "late", "2026-03-10T12:20:00Z"), student("", "", "") } } };
    pushLive();

    EXPECT_EQ(label("sessionTitle"), "حضور فيزياء أ");
    EXPECT_EQ(find<QrView>("sessionQr")->payload(), "TOKEN-XYZ");
    // Cairo is two hours ahead of UTC in March.
    EXPECT_EQ(label("closesAtLabel"), "يغلق الباب في 04:00 م");
    EXPECT_EQ(label("onTimePill"), "✅ حضور منتظم حتى 02:15 م");
    EXPECT_EQ(label("totalFigure"), "10");
    EXPECT_EQ(label("presentFigure"), "2");
    EXPECT_EQ(label("lateFigure"), "1");
    EXPECT_EQ(label("absentFigure"), "7");
    EXPECT_EQ(label("rateValue"), "75.0%");
    // The heading counts the entries of the arrivals array, the late and the nameless one
    // included, and not present_count, which is 2.
    EXPECT_EQ(label("presentHeading"), "الحاضرون (3)");
    EXPECT_EQ(shown("waitingText"), nullptr);

    // Qt shows widgets added to a shown layout on its next turn of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() == 3; }, RealTimeLimit::of(2000)));
    const QList<CheckInRow *> arrivals = rows();
    EXPECT_EQ(arrivals[0]->name(), "سارة علي");
    EXPECT_EQ(arrivals[0]->detail(), "حضر 02:05 م");
    EXPECT_FALSE(arrivals[0]->isLate());
    EXPECT_EQ(arrivals[1]->detail(), "تأخر 02:20 م");
    EXPECT_TRUE(arrivals[1]->isLate());
    EXPECT_NE(arrivals[1]->findChild<QLabel *>("lateTag"), nullptr);
    EXPECT_EQ(arrivals[2]->name(), "");
    EXPECT_FALSE(arrivals[2]->isLate()) << "no status counts as present";
}

TEST_F(LiveSessionTest, ColoursTheRateAndWaitsForStudentsOnEachPoll)
{
    setSession(3600);
    struct Case
    {
        double rate;
        QString shown;
        Tone tone;
    };
    // Each limit is tried from both sides: 75.0 is green and 74.9 orange, 50 is orange and 49.9
    // red.
    const Case cases[] = { { 75.0, "75.0%", Tone::green }, { 74.9, "74.9%", Tone::orange },
        { 50, "50.0%", Tone::orange }, { 49.9, "49.9%", Tone::red } };
    // Opens with a rate that is in none of the cases, so even the first expected text can come
    // only from a later poll.
    status = QJsonObject { { "attendance_rate", 100 } };
    pushLive();
    for (const Case &item : cases) {
        SCOPED_TRACE(item.rate);
        status = QJsonObject { { "attendance_rate", item.rate } };
        const qsizetype before = requests(statusPath);
        pass(QRAttendanceScreen::pollIntervalMs);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return label("rateValue") == item.shown; }, RealTimeLimit::of(3000)));
        EXPECT_GT(requests(statusPath), before);
        EXPECT_EQ(tone("rateValue"), item.tone);
        // The bar counts tenths of a percent: a rate of 75.0 gives 750 and 50 gives 500.
        EXPECT_EQ(find<QProgressBar>("rateBar")->value(), int(item.rate * 10));
    }
    // A status without arrivals.
    EXPECT_EQ(label("presentHeading"), "الحاضرون (0)");
    EXPECT_EQ(label("waitingText"), "في انتظار الطلاب...");
}

TEST_F(LiveSessionTest, AFailingPollKeepsTheFiguresAndSaysSoOnTheConsole)
{
    setSession(3600);
    status = QJsonObject { { "total_students", 12 }, { "present_count", 4 }, { "attendance_rate", 33.3 } };
    pushLive();
    // The figures must have arrived before the failure begins; otherwise there would be nothing
    // for the failing poll to keep.
    ASSERT_EQ(label("presentFigure"), "4");

    statusError = "session expired";
    const qsizetype before = requests(statusPath);
    pass(QRAttendanceScreen::pollIntervalMs);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return console.filter("Error refreshing status: ").size() > 0; }, RealTimeLimit::of(3000)));
    // A poll really went out, so the unchanged figures below outlived a failed answer and not a
    // missing request.
    EXPECT_GT(requests(statusPath), before);
    EXPECT_TRUE(console.filter("Error refreshing status: ").first().contains("session expired"));
    EXPECT_EQ(label("totalFigure"), "12");
    EXPECT_EQ(label("presentFigure"), "4");
    EXPECT_EQ(label("rateValue"), "33.3%");
}

TEST_F(LiveSessionTest, EndingAsksThenEndsOnTheBackendAndCloses)
{
    setSession(3600);
    // A QPointer turns null when the page is deleted, which lets the test see the closing without
    // touching a dead object.
    QPointer<QRAttendanceScreen> page = pushLive();

    click("endSessionButton");
    answerEndQuestion(false);
    // Answering no sends nothing to the backend and leaves the page open, so the question can be
    // asked again.
    EXPECT_EQ(requests(endPath), 0);
    EXPECT_FALSE(page.isNull());

    click("endSessionButton");
    EXPECT_EQ(label("endSessionQuestion"), "هل تريد إنهاء جلسة الحضور وتسجيل الغائبين؟");
    answerEndQuestion(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, RealTimeLimit::of(5000)));
    ASSERT_EQ(endCalls.size(), 1);
    EXPECT_EQ(endCalls.first().value("p_session_id"), "s1");
    EXPECT_TRUE(snackBarsShown().contains("تم إنهاء الجلسة بنجاح"));
}

TEST_F(LiveSessionTest, AFailedEndSaysWhyAndStaysOpen)
{
    setSession(3600);
    QPointer<QRAttendanceScreen> page = pushLive();
    endError = "Session already closed";
    click("endSessionButton");
    answerEndQuestion(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackBarText().startsWith("فشل: "); }, RealTimeLimit::of(5000)));
    // The user reads a general sentence saying that the server refused and that the reason is in
    // the log.
    EXPECT_TRUE(snackBarText().contains("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام."))
        << snackBarText().toStdString();
    EXPECT_FALSE(snackBarText().contains("Session already closed"))
        << "the backend's own words go to the log";
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    // With the outstanding answers in, a late one can no longer close the page after the check
    // below.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_FALSE(page.isNull());
    EXPECT_NE(shown("qrSessionRunning"), nullptr);
}

TEST_F(LiveSessionTest, ManualMarkingOpensOverTheSessionWhilePollsGoOn)
{
    setSession(3600);
    QPointer<QRAttendanceScreen> page = pushLive();
    click("manualAttendanceButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("markingPage") != nullptr; }, RealTimeLimit::of(3000)));
    // Marking by hand was asked for once, with the id of the session's group.
    EXPECT_EQ(markingRequests, QStringList { "g1" });

    const qsizetype before = requests(statusPath);
    // Two intervals pass while the marking page covers the session, so at least two more polls are
    // due from the page underneath.
    pass(2 * QRAttendanceScreen::pollIntervalMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests(statusPath) >= before + 2; }, RealTimeLimit::of(3000)));
    EXPECT_FALSE(page.isNull());
}

TEST_F(LiveSessionTest, ABackendThatCannotStartShowsNoDeadCode)
{
    // The repository answers its stand-in session when the backend refuses: no code of the empty
    // text and no countdown stuck at zero, and nothing polled for a session that does not exist.
    setSession(3600);
    // Set before the page opens, because the session is requested on opening. The connection
    // itself stays up in this test, yet the page shows the offline text.
    startError = "Group has no students";
    pushLive();
    EXPECT_EQ(shown("qrSessionRunning"), nullptr);
    EXPECT_EQ(label("qrOfflineText"), "لا يمكن بدء جلسة حضور مباشرة بدون اتصال بالإنترنت");
    // A full interval and all outstanding answers are let through first, so that a count of zero
    // means no poll was started.
    pass(QRAttendanceScreen::pollIntervalMs);
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(requests(statusPath), 0);
}

TEST_F(LiveSessionTest, OfflineShowsNoLiveSessionAndOffersMarkingByHand)
{
    setSession(3600);
    setOnline(false);
    fake.goAway();
    QPointer<QRAttendanceScreen> page = pushLive();
    EXPECT_EQ(shown("qrSessionRunning"), nullptr);
    EXPECT_EQ(label("qrOfflineText"), "لا يمكن بدء جلسة حضور مباشرة بدون اتصال بالإنترنت");

    // The end button works without a running session too: the attempt fails for want of a
    // connection, the reason is shown and the page stays.
    click("endSessionButton");
    answerEndQuestion(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBarText().isEmpty(); }, RealTimeLimit::of(3000)));
    EXPECT_EQ(snackBarText(), "فشل: يجب توفر اتصال بالإنترنت لتعديل البيانات");
    EXPECT_FALSE(page.isNull());

    click("offlineManualButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("markingPage") != nullptr; }, RealTimeLimit::of(3000)));
    EXPECT_EQ(markingRequests, QStringList { "g1" });
    fake.comeBack();
}

TEST_F(LiveSessionTest, LeavingStopsTheTimers)
{
    setSession(3600);
    QRAttendanceScreen *page = pushLive();
    leave(page);
    // Counted after the page has gone, so polls from its lifetime are included and a timer still
    // running would raise the number.
    const qsizetype polls = requests(statusPath);
    pass(30000);
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(requests(statusPath), polls);
    EXPECT_EQ(requests(endPath), 0) << "leaving does not end the session";
}

} // namespace
