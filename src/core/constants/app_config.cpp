/*
 * Returns build-time settings, some of which an environment variable can replace; the environment
 * is read again on each call and nothing is cached.
 */
#include "core/constants/app_config.h"

#include <QUrl>

#include "build_config.h"

namespace {

// A variable that is set but empty counts as unset, so it cannot blank out a built-in value.
QString fromEnvironment(const char *name, const char *builtIn)
{
    const QByteArray value = qgetenv(name);
    if (!value.isEmpty())
        return QString::fromUtf8(value);
    return QString::fromUtf8(builtIn);
}

} // namespace

QString AppConfig::supabaseUrl()
{
    return fromEnvironment("KESTROVA_SUPABASE_URL", KESTROVA_SUPABASE_URL);
}

QString AppConfig::supabaseAnonKey()
{
    return fromEnvironment("KESTROVA_SUPABASE_ANON_KEY", KESTROVA_SUPABASE_ANON_KEY);
}

QString AppConfig::staffLoginDomain()
{
    return QString::fromUtf8(KESTROVA_STAFF_LOGIN_DOMAIN);
}

QString AppConfig::updatePlatformKey()
{
    return QString::fromUtf8(KESTROVA_UPDATE_PLATFORM);
}

QString AppConfig::supportEmailAddress()
{
    return QString::fromUtf8(KESTROVA_SUPPORT_EMAIL);
}

// Prefers the configured host, else takes the host part of the backend URL, without scheme, port
// or path. As supabaseUrl() honours its own override, the fallback follows it.
QString AppConfig::connectivityProbeHost()
{
    const QString host
        = fromEnvironment("KESTROVA_CONNECTIVITY_PROBE_HOST", KESTROVA_CONNECTIVITY_PROBE_HOST);
    if (!host.isEmpty())
        return host;
    // What matters is reaching the backend: on a closed network a public name may not resolve
    // while the backend answers.
    return QUrl(supabaseUrl().trimmed()).host();
}
