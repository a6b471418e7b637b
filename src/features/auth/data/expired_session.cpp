/*
 * Turns a caught error into a yes or no on whether the session is over, and signs out while
 * leaving local data alone. A sign-out that throws a std::exception is logged and goes no further,
 * so the caller carries on.
 */
#include "features/auth/data/expired_session.h"

#include "core/monitoring/app_logger.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"

bool ExpiredSession::isExpiredSessionError(std::exception_ptr error)
{
    // std::rethrow_exception must not be given a null pointer, so no error counts as no expiry.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return AuthException::isRefreshTokenFailure(e);
    } catch (...) {
        // Something thrown that is not a std::exception cannot be examined, so it never ends the
        // session.
        return false;
    }
}

QCoro::Task<> ExpiredSession::endSession()
{
    AppLogger::auth(QStringLiteral("🔒 انتهت الجلسة: تسجيل خروج مع الإبقاء على البيانات المحلية"));
    if (!SupabaseClientManager::isInitialized())
        co_return;
    try {
        co_await SupabaseClientManager::auth().signOut();
    } catch (const std::exception &error) {
        // The server may already have forgotten the session; here it has ended all the same.
        AppLogger::warning(
            QStringLiteral("⚠️ تعذّر إبلاغ الخادم بانتهاء الجلسة"),
            QString::fromUtf8(error.what()));
    }
}
