/*
 * Reads the backend address and key from AppConfig, cuts off surrounding white space and checks
 * both before a client is built. check() throws at the first broken rule, so one run reports one
 * problem; ensureConfigured() prints that reason and lets the failure go on to its caller.
 */
#include "core/supabase/supabase_config.h"

#include <QUrl>

#include <stdexcept>

#include "core/constants/app_config.h"
#include "platform/console.h"

namespace {

bool isLoopback(const QString &host)
{
    // QUrl::host() returns an IPv6 host without its square brackets, so the bare form is compared
    // here.
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
        || host == QLatin1String("::1");
}

void check()
{
    const QString address = SupabaseConfig::supabaseUrl();
    if (address.isEmpty())
        throw std::runtime_error("The backend project address is not set");
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        throw std::runtime_error("The backend project address is not a valid address");
    // The tokens travel in its headers: plain http is accepted only on this machine.
    if (url.scheme() != QLatin1String("https")
        && !(url.scheme() == QLatin1String("http") && isLoopback(url.host())))
        throw std::runtime_error("The backend project address must use https");

    const QString key = SupabaseConfig::supabaseAnonKey();
    if (key.isEmpty())
        throw std::runtime_error("The backend anonymous key is not set");
    for (const QChar c : key) {
        // Leaves the visible ASCII characters 0x21 to 0x7e. A space or line break inside the key
        // is refused here, since trimmed() cuts only at the ends.
        if (c.isSpace() || c.unicode() < 0x21 || c.unicode() > 0x7e)
            throw std::runtime_error("The backend anonymous key is malformed");
    }
}

} // namespace

QString SupabaseConfig::supabaseUrl()
{
    return AppConfig::supabaseUrl().trimmed();
}

QString SupabaseConfig::supabaseAnonKey()
{
    return AppConfig::supabaseAnonKey().trimmed();
}

void SupabaseConfig::ensureConfigured()
{
    try {
        check();
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("❌ Configuration Error: ") + QString::fromUtf8(error.what()));
        // The bare throw passes on the same exception object, its type included.
        throw;
    }
}
