#pragma once

#include <QString>

// Settings fixed when the program is built. The environment variables KESTROVA_SUPABASE_URL,
// KESTROVA_SUPABASE_ANON_KEY and KESTROVA_CONNECTIVITY_PROBE_HOST override them for development
// and tests.
namespace AppConfig {

QString supabaseUrl();
QString supabaseAnonKey();
QString staffLoginDomain();
// The platform key under which this build's releases are published.
QString updatePlatformKey();
QString supportEmailAddress();
QString connectivityProbeHost();

} // namespace AppConfig
