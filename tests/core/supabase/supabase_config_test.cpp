#include "core/supabase/supabase_config.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "build_config.h"
#include "platform/console.h"

namespace {

class ScopedEnvironment final
{
public:
    ScopedEnvironment(const char *url, const char *key)
    {
        qputenv("KESTROVA_SUPABASE_URL", url);
        qputenv("KESTROVA_SUPABASE_ANON_KEY", key);
    }
    ~ScopedEnvironment()
    {
        qunsetenv("KESTROVA_SUPABASE_URL");
        qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
    }
};

const char *const kKey = "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJl";

} // namespace

TEST(SupabaseConfig, PassesValidSettingsAndRefusesOthersWithAConsoleLine)
{
    const struct
    {
        const char *name;
        const char *url;
        const char *key;
        const char *reason; // empty: valid
    } cases[] = {
        { "hosted project", "https://abcd.supabase.co", kKey, "" },
        { "a server on this machine", "http://127.0.0.1:54321", kKey, "" },
        { "no address", "", kKey, "❌ Configuration Error: The backend project address is not set" },
        { "not an address", "https://", kKey,
            "❌ Configuration Error: The backend project address is not a valid address" },
        { "plain http to another machine", "http://abcd.supabase.co", kKey,
            "❌ Configuration Error: The backend project address must use https" },
        { "no key", "https://abcd.supabase.co", "",
            "❌ Configuration Error: The backend anonymous key is not set" },
        { "a key that would break the header", "https://abcd.supabase.co", "abc\ndef",
            "❌ Configuration Error: The backend anonymous key is malformed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty variable falls back to the built-in setting, which a real build has.
        if ((!*c.url && *KESTROVA_SUPABASE_URL) || (!*c.key && *KESTROVA_SUPABASE_ANON_KEY))
            continue;
        ScopedEnvironment environment(c.url, c.key);
        ConsoleCapture console;
        if (QByteArray(c.reason).isEmpty()) {
            EXPECT_NO_THROW(SupabaseConfig::ensureConfigured());
            EXPECT_TRUE(console.lines().isEmpty());
        } else {
            EXPECT_THROW(SupabaseConfig::ensureConfigured(), std::runtime_error);
            EXPECT_EQ(console.lines(), QStringList { QString::fromUtf8(c.reason) });
        }
    }
}
