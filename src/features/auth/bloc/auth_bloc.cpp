/*
 * Turns sign-in, sign-up, sign-out, password reset and check events into a sequence of states,
 * mostly loading followed by an outcome. The handlers are coroutines that can overlap, so two
 * counters settle who may speak: m_deciding makes checks stand aside for a running sign-in or
 * sign-up, and m_generation makes an older check drop its answer. The backend's own sign-in and
 * sign-out announcements come back in as check events. A handler holds a QPointer to the bloc
 * across its wait, because the bloc may be destroyed meanwhile.
 */
#include "features/auth/bloc/auth_bloc.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/offline/local_cache_service.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/auth/data/auth_service.h"
#include "platform/console.h"

namespace {

const QString checkFailedMessage = QStringLiteral("فشل التحقق من حالة المصادقة");
const QString signedInMessage = QStringLiteral("تم تسجيل الدخول بنجاح");
const QString signedUpMessage = QStringLiteral("تم إنشاء الحساب بنجاح");
const QString resetSentMessage = QStringLiteral("تم إرسال رابط إعادة تعيين كلمة المرور إلى بريدك الإلكتروني");

// Nobody signed in, nothing held of anybody; `why` when nobody chose it.
AuthState signedOutState(std::optional<QString> why = std::nullopt)
{
    // Starts from a fresh state on purpose: copyWith() keeps the old user and user data when none
    // are given, so it could not clear them.
    AuthState state;
    state.status = AuthStatus::unauthenticated;
    state.errorMessage = std::move(why);
    return state;
}

} // namespace

AuthBloc::AuthBloc(QObject *parent)
    : Bloc(AuthState {}, parent)
{
    // The handlers take their events by value, so each coroutine keeps its own copy for as long as
    // it is suspended.
    on<AuthCheckRequested>([this](AuthCheckRequested event) { return onCheckRequested(event); });
    on<AuthLoginRequested>([this](AuthLoginRequested event) { return onLoginRequested(std::move(event)); });
    on<AuthLogoutRequested>([this](AuthLogoutRequested event) { return onLogoutRequested(event); });
    on<AuthPasswordResetRequested>(
        [this](AuthPasswordResetRequested event) { return onPasswordResetRequested(std::move(event)); });
    on<AuthSignupRequested>(
        [this](AuthSignupRequested event) { return onSignupRequested(std::move(event)); });

    // Without the backend client nobody can sign in, so there is nothing to follow.
    if (SupabaseClientManager::isInitialized()) {
        // The refusal flag is set before the check is added, because the check reads it to choose
        // the signed-out message. A sign-out that is not a refusal leaves the flag as it was.
        // Events other than sign-in and sign-out start no check.
        SupabaseClientManager::auth().onAuthStateChange(this, [this](const AuthStateChange &change) {
            if (change.event == AuthChangeEvent::SignedOut && change.isSessionRefused)
                m_isSessionRefused = true;
            else if (change.event == AuthChangeEvent::SignedIn)
                m_isSessionRefused = false;
            if (change.event == AuthChangeEvent::SignedIn || change.event == AuthChangeEvent::SignedOut)
                add(AuthCheckRequested {});
        });
    }
}

QCoro::Task<> AuthBloc::onCheckRequested(AuthCheckRequested)
{
    // The backend announces a sign-in as soon as the password is accepted, before the sign-in has
    // resolved the user's centre and role; the sign-in's own outcome is the answer, and a refused
    // user must never show as signed in, not even for a moment.
    if (m_deciding > 0)
        co_return;
    QPointer<AuthBloc> alive(this);
    // Takes a number for this check; if the member has moved on after a wait, something newer has
    // begun and this answer is out of date.
    const quint64 generation = ++m_generation;
    emitState(state().copyWith(AuthStatus::loading));
    try {
        // Without a user the answer is known at once, with no wait for the network.
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        if (!user) {
            emitState(
                m_isSessionRefused ? signedOutState(AppStrings::of().sessionEnded()) : signedOutState());
            co_return;
        }
        std::optional<QJsonObject> userData;
        // Records that the backend answered, whatever the answer held. The cached row stands in
        // only when it did not answer.
        bool fromBackend = false;
        // At start-up the first connectivity probe may still be running: its verdict decides.
        const bool online = co_await NetworkMonitor::instance().firstVerdict();
        // alive has to be tested first, since the other two conditions read members of the bloc.
        // The same test follows every wait in this method.
        if (!alive || generation != m_generation || m_deciding > 0)
            co_return;
        if (online) {
            try {
                // A failure here is not reported: the user still has a session, and the cached
                // centre data is used instead.
                userData = co_await AuthService::getCurrentUserData();
                fromBackend = true;
            } catch (...) {
            }
            if (!alive || generation != m_generation || m_deciding > 0)
                co_return;
        }
        if (!fromBackend)
            userData = LocalCacheService::instance().getCenterData();
        // Holding a session is enough to count as authenticated, even offline.
        emitState(state().copyWith(AuthStatus::authenticated, user, userData));
    } catch (...) {
        if (alive)
            emitState(state().copyWith(
                AuthStatus::unauthenticated, std::nullopt, std::nullopt, checkFailedMessage));
    }
}

namespace {

// An unforeseen failure of a sign-in or sign-up, in the program's words; the raw text is logged.
QString unexpectedFailureText()
{
    // Must be called from inside a catch block, because it reads the exception being handled.
    Console::print(QStringLiteral("❌ [AuthBloc] ") + errorText(std::current_exception()));
    const QString reason = UserFacingError::current();
    // The general wording already says that an error occurred, so the prefix would only say it
    // twice.
    if (reason == AppStrings::of().errorOccurred())
        return reason;
    return QStringLiteral("حدث خطأ غير متوقع: ") + reason;
}

} // namespace

QCoro::Task<> AuthBloc::onLoginRequested(AuthLoginRequested event)
{
    QPointer<AuthBloc> alive(this);
    // Raised before the wait, so the check set off by the backend's sign-in event finds it and
    // returns. The new generation on the next line retires a check that was already running.
    ++m_deciding;
    ++m_generation;
    emitState(state().copyWith(AuthStatus::loading));
    // A value to start from; it is replaced either by the service's answer or by the catch block.
    AuthResult result = AuthResult::failure(QString());
    try {
        result = co_await AuthService::signInWithEmail(event.email, event.password);
    } catch (...) {
        result = AuthResult::failure(unexpectedFailureText());
    }
    if (!alive)
        co_return;
    // Lowered before the state is emitted, so whoever reacts to the new state already sees
    // isAccountSettingUp() without this sign-in. Exceptions are caught above, so a living bloc
    // always gets here.
    --m_deciding;
    if (result.isSuccess)
        emitState(state().copyWith(
            AuthStatus::authenticated, result.user, result.userData, std::nullopt, signedInMessage));
    else if (result.isPending)
        emitState(state().copyWith(AuthStatus::pendingApproval, result.user, result.userData));
    else
        emitState(state().copyWith(AuthStatus::error, std::nullopt, std::nullopt, result.errorMessage));
}

QCoro::Task<> AuthBloc::onLogoutRequested(AuthLogoutRequested)
{
    QPointer<AuthBloc> alive(this);
    // The user chose this sign-out, so an earlier refusal must not be given as its reason.
    m_isSessionRefused = false;
    ++m_generation;
    emitState(state().copyWith(AuthStatus::loading));
    co_await AuthService::signOut();
    if (alive)
        emitState(signedOutState());
}

// Neither counter is touched, so a check running alongside still delivers its answer. Success ends
// as unauthenticated with a success message, since a reset request signs nobody in.
QCoro::Task<> AuthBloc::onPasswordResetRequested(AuthPasswordResetRequested event)
{
    QPointer<AuthBloc> alive(this);
    emitState(state().copyWith(AuthStatus::loading));
    const AuthResult result = co_await AuthService::resetPassword(event.email);
    if (!alive)
        co_return;
    if (result.isSuccess)
        emitState(state().copyWith(
            AuthStatus::unauthenticated, std::nullopt, std::nullopt, std::nullopt, resetSentMessage));
    else
        emitState(state().copyWith(AuthStatus::error, std::nullopt, std::nullopt, result.errorMessage));
}

// Follows the same steps as onLoginRequested(), with the same need to raise m_deciding before the
// wait and lower it before the outcome is emitted.
QCoro::Task<> AuthBloc::onSignupRequested(AuthSignupRequested event)
{
    QPointer<AuthBloc> alive(this);
    ++m_deciding;
    ++m_generation;
    emitState(state().copyWith(AuthStatus::loading));
    AuthResult result = AuthResult::failure(QString());
    try {
        // The arguments go by position with the e-mail first, while the event lists the full name
        // first.
        result = co_await AuthService::signUp(event.email, event.fullName, event.password, event.phone);
    } catch (...) {
        result = AuthResult::failure(unexpectedFailureText());
    }
    if (!alive)
        co_return;
    --m_deciding;
    if (result.isSuccess)
        emitState(state().copyWith(
            AuthStatus::authenticated, result.user, result.userData, std::nullopt, signedUpMessage));
    else if (result.isPending)
        emitState(state().copyWith(AuthStatus::pendingApproval, result.user, result.userData));
    else
        emitState(state().copyWith(AuthStatus::error, std::nullopt, std::nullopt, result.errorMessage));
}
