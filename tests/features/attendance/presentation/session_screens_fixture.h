/*
 * Puts a session page over the attendance screen of a signed-in centre and scripts the backend it
 * talks to. The test sets the reply fields, a push method opens a page and waits in real time
 * until its first answers are in, and `pass` then moves the virtual clock so that the page's
 * timers fire. The scripted procedures read the fields when a call arrives, so a change made
 * between two polls shows up at the next one. The label, tone and row readers look only at visible
 * widgets. What the page sends or prints is collected in lists that the test checks afterwards.
 */
#pragma once

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QVariantMap>

#include <optional>

#include "core/offline/network_monitor.h"
#include "core/routing/app_router.h"
#include "core/theme/tone_colors.h"
#include "core/utils/wire_formats.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/attendance/presentation/check_in_row.h"
#include "features/attendance/presentation/qr_attendance_screen.h"
#include "features/attendance/presentation/smart_attendance_screen.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/widgets/qr_view.h"
#include "support/real_time_limit.h"
#include "support/scoped_time_zone.h"
#include "support/screen_test.h"

// The session pages pushed over the attendance screen of a signed-in centre "c1", in Cairo's
// zone, with the backend's session procedures answering what the test sets: `session` for a
// start, `status` for a poll, the next of `qrTexts` for a code; `startError`, `statusError` and
// `endError` make those calls fail.
class SessionScreensTest : public ScreenTest
{
protected:
    static inline const QString startPath = QStringLiteral("/rest/v1/rpc/start_attendance_session");
    static inline const QString statusPath = QStringLiteral("/rest/v1/rpc/get_attendance_session_status");
    static inline const QString endPath = QStringLiteral("/rest/v1/rpc/end_attendance_session");
    static inline const QString qrPath = QStringLiteral("/rest/v1/rpc/generate_session_qr");

    // The handlers capture `this` and read the reply fields at each call, so they serve whatever
    // the test has set by then and need the fixture alive while requests can still arrive.
    SessionScreensTest()
    {
        fake.registerProcedure("start_attendance_session", [this](const FakeCall &) -> FakeReply {
            if (startError)
                return FakeReply::error(400, "P0001", *startError);
            return session;
        });
        fake.registerProcedure("get_attendance_session_status", [this](const FakeCall &) -> FakeReply {
            if (statusError)
                return FakeReply::error(400, "P0001", *statusError);
            return status;
        });
        fake.registerProcedure("end_attendance_session", [this](const FakeCall &call) -> FakeReply {
            // The parameters are kept before the error is decided, so a refused end counts in
            // `endCalls` just as an accepted one does.
            endCalls.append(call.params);
            if (endError)
                return FakeReply::error(400, "P0001", *endError);
            return FakeReply::empty();
        });
        fake.registerProcedure("generate_session_qr", [this](const FakeCall &) -> FakeReply {
            // Each call uses up one text. With two texts queued, the third call and those after it
            // get "QR-LAST", so a test that ignores the code's value need not queue anything.
            return QString(qrTexts.isEmpty() ? QStringLiteral("QR-LAST") : qrTexts.takeFirst());
        });
        Console::setSink([this](const QString &line) { console.append(line); });
    }
    // The sink holds a pointer to this fixture, so it has to be taken down before `console` is
    // destroyed.
    ~SessionScreensTest() override { Console::setSink(nullptr); }

    void SetUp() override
    {
        signInToCentre();
        open(QStringLiteral("/attendance"), 1400, 900);
        // The marking screen records what it was asked for.
        router->setScreen(QStringLiteral("/attendance/take"), [this](const RouteRequest &request) {
            markingRequests.append(request.extraText(QStringLiteral("groupId")));
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("markingPage"));
            return page;
        });
    }

    static QString utc(const QDateTime &moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }

    // A session as the backend starts it, closing `secondsLeft` from now.
    void setSession(qint64 secondsLeft, const QString &token = QStringLiteral("TOKEN-1"))
    {
        // Both times derive from a single reading of the virtual clock. The on-time limit is
        // always 15 minutes ahead, whatever `secondsLeft` is, so a session set with 600 seconds
        // closes 5 minutes before its on-time limit.
        const QDateTime now = Clock::instance().now();
        session = QJsonObject { { "session_id", "s1" }, { "session_token", token },
            { "closes_at", utc(now.addSecs(secondsLeft)) }, { "on_time_until", utc(now.addSecs(15 * 60)) } };
    }

    qsizetype requests(const QString &path) const { return fake.requestsTo("POST", path).size(); }

    // Pushes the live page for group "g1" and waits, without moving time, until it started.
    QRAttendanceScreen *pushLive()
    {
        // The page can be deleted while the event loop runs in the waits below. The guarded
        // pointer turns null then, which ends the wait and makes the method return null instead of
        // a dangling pointer.
        QPointer<QRAttendanceScreen> page
            = new QRAttendanceScreen(attendance, QStringLiteral("g1"), QStringLiteral("فيزياء أ"));
        Async::start(router->pushPage(page));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page || !page->isLoading(); }, RealTimeLimit::of(5000)));
        // A started session shows its running view and asks for the status by itself. Waiting for
        // that first poll and its answer lets the test begin with the figures in place. A page
        // that did not start a session skips this, since no poll would come.
        if (page && shown(QStringLiteral("qrSessionRunning"))) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return requests(statusPath) > 0; }, RealTimeLimit::of(5000)));
            EXPECT_TRUE(FakeBackendClient::waitForAnswers());
        }
        return page;
    }

    // Pass false when the first poll is set to fail: the page stays in its loading state until a
    // poll succeeds, so waiting for the end of loading would run into the time limit. The code
    // text is awaited in both cases.
    SmartAttendanceScreen *pushSmart(bool waitForStatus = true)
    {
        QPointer<SmartAttendanceScreen> page
            = new SmartAttendanceScreen(attendance, QStringLiteral("فيزياء أ"), QStringLiteral("s1"));
        Async::start(router->pushPage(page));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !page || page->qrText().has_value(); }, RealTimeLimit::of(5000)));
        if (waitForStatus) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !page || !page->isLoading(); }, RealTimeLimit::of(5000)));
        }
        EXPECT_TRUE(FakeBackendClient::waitForAnswers());
        return page;
    }

    // Lets `ms` of virtual time pass in steps, the backend answering what each step asked.
    void pass(qint64 ms)
    {
        // One large jump could fire several timers before the backend had answered the first.
        // Steps of at most 1000 ms let each answer land first, and the last step takes the
        // remainder: 2500 is passed as 1000, 1000 and 500. Zero or less passes no time.
        for (qint64 done = 0; done < ms; done += 1000) {
            clock->advance(qMin<qint64>(1000, ms - done));
            EXPECT_TRUE(FakeBackendClient::waitForAnswers());
        }
    }

    // Goes back with the page's own back control and waits until the page is gone.
    void leave(QWidget *page)
    {
        // The guarded pointer reports the deletion of the page, not just its hiding, so its timers
        // are gone too when this returns. The caller's own raw pointer is dangling from then on.
        QPointer<QWidget> watched(page);
        click(find<QAbstractButton>(QStringLiteral("backButton")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, RealTimeLimit::of(5000)));
    }

    QString label(const QString &name) const
    {
        // An empty result covers three cases: nothing visible has that name, the widget is not a
        // label, or the label's text is empty. Use `shown` where the difference matters.
        auto *shownLabel = qobject_cast<QLabel *>(shown(name));
        return shownLabel ? shownLabel->text() : QString();
    }
    std::optional<Tone> tone(const QString &name) const
    {
        auto *shownLabel = qobject_cast<QLabel *>(shown(name));
        // A label that never had the property set gives no tone, which keeps it apart from the
        // tone whose number is 0, the value `toInt` would return for an invalid property.
        if (!shownLabel || !shownLabel->property("tone").isValid())
            return std::nullopt;
        return Tone(shownLabel->property("tone").toInt());
    }
    QList<CheckInRow *> rows() const
    {
        // Hidden rows are left out, and rows just added count as hidden until the event loop has
        // shown them, so wait for the expected size before indexing.
        QList<CheckInRow *> visible;
        for (CheckInRow *row : window.findChildren<CheckInRow *>()) {
            if (row->isVisible())
                visible.append(row);
        }
        return visible;
    }

    static QJsonObject student(const QString &name, const QString &state, const QString &at)
    {
        // An empty name or time leaves its key out altogether instead of sending an empty string,
        // which lets a test present an arrival with missing fields.
        QJsonObject entry { { "status", state } };
        if (!name.isEmpty())
            entry.insert("name", name);
        if (!at.isEmpty())
            entry.insert("check_in_time", at);
        return entry;
    }

    // The confirmation's buttons.
    void answerEndQuestion(bool yes)
    {
        // A failed assertion here leaves only this method. The calling test carries on unless it
        // checks for the failure itself.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return shown(QStringLiteral("endSessionDialog")) != nullptr; }, RealTimeLimit::of(2000)));
        click(find<QAbstractButton>(
            yes ? QStringLiteral("endSessionConfirm") : QStringLiteral("endSessionCancel")));
        EXPECT_TRUE(FakeBackendClient::waitForAnswers());
    }

    ScopedTimeZone zone { "Africa/Cairo" };
    // A gateway as the root builds it, over the same database and backend client.
    AttendanceRepository attendance { NetworkMonitor::instance() };
    QJsonObject session;
    // The starting reply has zero figures and no arrivals list, so a page can finish its first
    // poll without any setup by the test.
    QJsonObject status { { "total_students", 0 }, { "present_count", 0 }, { "late_count", 0 },
        { "absent_count", 0 } };
    QStringList qrTexts;
    std::optional<QString> startError;
    std::optional<QString> statusError;
    std::optional<QString> endError;
    QList<QJsonObject> endCalls;
    // Holds one group id for each opening of the marking route, in order.
    QStringList markingRequests;
    QStringList console;
};
