#include "features/auth/data/auth_helpers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/supabase/transient_failure.h"

QString AuthHelpers::separator()
{
    return QString(63, QChar(0x2550));
}

QString AuthHelpers::describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

std::optional<QString> AuthHelpers::textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().isEmpty() ? std::nullopt : std::optional<QString>(value.toString());
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}

QString AuthHelpers::shown(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString AuthHelpers::shown(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}

QString AuthHelpers::connectionFailureMessage()
{
    return QStringLiteral("خطأ في الاتصال بالإنترنت");
}

bool AuthHelpers::isConnectionFailure(const std::exception_ptr &error)
{
    // The authentication service's failures are its own kind; the rest follow the data layers' rule.
    try {
        std::rethrow_exception(error);
    } catch (const AuthRetryableFetchException &) {
        return true;
    } catch (const AuthException &e) {
        return e.statusCode() && *e.statusCode() >= 500;
    } catch (...) {
        return isTransientFailure(error);
    }
}

QCoro::Task<bool> AuthHelpers::administers(QString userId, QString centerId)
{
    const std::optional<QJsonObject> row = co_await SupabaseClientManager::client()
                                               .from(QStringLiteral("centers"))
                                               .select(QStringLiteral("id"))
                                               .eq(QStringLiteral("id"), centerId)
                                               .eq(QStringLiteral("admin_user_id"), userId)
                                               .maybeSingle();
    co_return row.has_value();
}
