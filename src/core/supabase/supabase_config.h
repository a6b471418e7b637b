#pragma once

#include <QString>

// The two build-time settings of the backend connection (AppConfig; the environment variables
// KESTROVA_SUPABASE_URL and KESTROVA_SUPABASE_ANON_KEY override them).
class SupabaseConfig final
{
public:
    SupabaseConfig() = delete;

    static QString supabaseUrl();
    static QString supabaseAnonKey();
    // Throws std::runtime_error when a setting is missing or malformed, after writing
    // "❌ Configuration Error: " and the reason to the console. The key itself is never written.
    static void ensureConfigured();
};
