#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/offline/network_monitor.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/auth/bloc/auth_bloc.h"
#include "platform/clock.h"
#include "shared/widgets/snack_bar.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

// A backend with the tables that sign-in, sign-up and the centre context read, the real client
// pointed at it, the authentication state holder, and a window to show a screen in. Time is
// virtual: drive() moves it on while the backend answers.
class AuthScreenTest : public ::testing::Test
{
protected:
    static inline const QString kPassword = QStringLiteral("secret1");

    AuthScreenTest()
    {
        for (const char *name : {"users", "centers", "teachers", "teacher_enrollments", "student_enrollments",
                                 "student_courses", "courses", "notifications"})
            fake.table(QString::fromLatin1(name));
        fake.addForeignKey(QStringLiteral("student_enrollments"), QStringLiteral("center_id"),
                           QStringLiteral("centers"));
        fake.registerProcedure(QStringLiteral("get_my_role"),
                               [](const FakeCall &) { return FakeReply("owner"); });
        fake.registerProcedure(QStringLiteral("get_my_permissions"),
                               [](const FakeCall &) { return FakeReply(QJsonArray{"all"}); });
        fake.registerProcedure(QStringLiteral("get_unread_notifications_count"),
                               [](const FakeCall &) { return FakeReply(QJsonValue(0)); });
        TestEnvironment::hostLookup().answerOnline();
        await(NetworkMonitor::instance().checkConnection());
        auth = std::make_unique<AuthBloc>();
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }

    // An administrator of centre `centerId` whose row carries `approvalStatus`.
    QString addCentreAdmin(const QString &email, const QString &centerId, const QString &approvalStatus,
                           bool confirmed = true)
    {
        const QString userId =
            fake.createUser(email, kPassword, QJsonObject{{"full_name", "مدير السنتر"}}, {}, confirmed);
        fake.table(QStringLiteral("users"))
            .insert(QJsonObject{{"id", userId},
                                {"email", email},
                                {"full_name", "مدير السنتر"},
                                {"user_type", "center_admin"}});
        fake.table(QStringLiteral("centers"))
            .insert(QJsonObject{{"id", centerId},
                                {"name", "سنتر النور"},
                                {"admin_user_id", userId},
                                {"is_active", approvalStatus == u"approved"},
                                {"approval_status", approvalStatus}});
        return userId;
    }

    // Shows `screen` alone in the window, `width` wide.
    template<typename Screen> Screen *show(Screen *screen, int width = 1200, int height = 900)
    {
        QObject::connect(screen, &Screen::navigationRequested, &window,
                         [this](const QString &location) { navigations << location; });
        window.layout()->addWidget(screen);
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
        return screen;
    }

    void resize(int width, int height = 900)
    {
        window.resize(width, height);
        QApplication::processEvents();
    }

    // Runs the event loop until `done` (or ten seconds of real time, which fails the test), moving
    // virtual time on by 20 ms for every 5 ms of real time: the program's waits pass quickly while
    // the backend's answers, which take real time, never look slow enough to hit a time limit.
    bool drive(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        while (!done()) {
            if (real.elapsed() > 10'000) {
                ADD_FAILURE() << "the condition did not come true in time";
                return false;
            }
            QEventLoop slice;
            QTimer::singleShot(5, &slice, &QEventLoop::quit);
            slice.exec();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            clock->advance(20);
        }
        return true;
    }

    // The control of that name on the screen shown (a screen the router just left may still wait
    // for its deletion with controls of the same names).
    template<typename T = QWidget> T *find(const char *name) const
    {
        const QList<T *> all = window.findChildren<T *>(QString::fromLatin1(name));
        for (T *candidate : all) {
            if (candidate->isVisible())
                return candidate;
        }
        EXPECT_FALSE(all.isEmpty()) << name;
        return all.isEmpty() ? nullptr : all.first();
    }

    void type(const char *field, const QString &text)
    {
        QLineEdit *input = find<QLineEdit>(field);
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Delete);
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    void click(const char *button) { QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton); }

    // The message under a field, empty when it passed.
    QString errorUnder(const char *field) const
    {
        QLabel *error = window.findChild<QLabel *>(QString::fromLatin1(field) + QStringLiteral("Error"));
        return error && !error->isHidden() ? error->text() : QString();
    }

    QString snackBarText() const
    {
        SnackBar *bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }

    int authRequests(const QString &endpoint) const
    {
        return int(fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/v1/") + endpoint).size());
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backendClient{fake};
    std::unique_ptr<AuthBloc> auth;
    QStringList navigations;
    QWidget window;
};
