#include <QLabel>

#include "core/routing/app_router.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/bloc/auth_event.h"
#include "platform/async.h"
#include "support/screen_test.h"

namespace {

const QString sessionEnded = QStringLiteral("انتهت جلستك، سجّل الدخول مرة أخرى");

// A signed-in user at work whose session the server stops honouring.
class SessionEndedNoticeTest : public ScreenTest
{
protected:
    void refuseTheSession()
    {
        fake.failRoute("POST", "/auth/v1/token", 400,
            QJsonObject { { "error_code", "refresh_token_not_found" },
                { "msg", "Invalid Refresh Token: Refresh Token Not Found" } });
        // The program renews its session on a timer and whenever a request is refused; either
        // way the renewal is what the server turns down.
        Async::start([]() -> QCoro::Task<> {
            try {
                co_await SupabaseClientManager::auth().refreshSession();
            } catch (...) {
            }
        }());
    }

    QLabel *shownNotice() const
    {
        auto *notice = qobject_cast<QLabel *>(shown(QStringLiteral("loginNotice")));
        return notice && notice->isVisible() ? notice : nullptr;
    }
};

} // namespace

TEST_F(SessionEndedNoticeTest, ASessionTheServerRefusesEndsOnTheSignInPageSayingWhy)
{
    signInToCentre();
    open(QStringLiteral("/students"));

    refuseTheSession();

    ASSERT_TRUE(drive([&] { return shown(QStringLiteral("loginScreen")) && shownNotice(); }))
        << "the sign-in page did not say why the session ended";
    EXPECT_EQ(shownNotice()->text(), sessionEnded);

    // Once signed in again, a sign-out the user chooses says nothing of an ended session.
    fake.clearRouteRules();
    signInToCentre(QStringLiteral("c2"));
    open(QStringLiteral("/students"));
    authBloc().add(AuthLogoutRequested {});
    ASSERT_TRUE(drive([&] { return shown(QStringLiteral("loginScreen")) != nullptr; }));
    settle();
    EXPECT_EQ(shownNotice(), nullptr);
}

TEST_F(SessionEndedNoticeTest, ASignOutTheUserChoseEndsOnTheSignInPageWithoutANotice)
{
    signInToCentre();
    open(QStringLiteral("/students"));

    authBloc().add(AuthLogoutRequested {});

    ASSERT_TRUE(drive([&] { return shown(QStringLiteral("loginScreen")) != nullptr; }));
    settle();
    EXPECT_EQ(shownNotice(), nullptr);
}
