/*
 * Checks how AppVersionResolver builds the version text from a replaceable package reader, and
 * what it does when the reader gives nothing usable or throws. resolve() reads once and holds its
 * answer, and setting a reader drops the held answer, so a test must set its reader before it
 * resolves.
 */
#include "core/services/app_version_resolver.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <stdexcept>

#include "core/monitoring/app_logger.h"
#include "support/await.h"

namespace {

class VersionResolverTest : public ::testing::Test
{
protected:
    // Picks out entries of exactly the warning level, so an empty result says nothing about
    // entries of other levels.
    static QList<LogEntry> warnings()
    {
        QList<LogEntry> found;
        for (const LogEntry &entry : AppLogger::getAllLogs()) {
            if (entry.level == LogLevel::warning)
                found << entry;
        }
        return found;
    }
};

} // namespace

TEST_F(VersionResolverTest, JoinsTheVersionAndTheBuildNumberOrFallsBackToTheBuiltInVersion)
{
    // Blanks around both parts are trimmed before they are judged. An empty version discards the
    // build number too: an empty version with build 17 gives 1.0.12+16, not 1.0.12+17.
    const struct
    {
        const char *name;
        QString version;
        QString build;
        QString resolved;
    } cases[] = {
        { "version and build", "2.3.0", "17", "2.3.0+17" },
        { "no build number", "2.3.0", "", "2.3.0" },
        { "padded with blanks", "  2.3.0 ", " 17 ", "2.3.0+17" },
        { "blank build number", "2.3.0", "   ", "2.3.0" },
        { "empty version", "", "17", "1.0.12+16" },
        { "blank version", "  ", "", "1.0.12+16" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppLogger::reset();
        AppVersionResolver::setPackageInfoReader([&c] {
            return AppVersionResolver::PackageInfo { c.version, c.build };
        });
        EXPECT_EQ(await(AppVersionResolver::resolve()), c.resolved);
        // Falling back because of an empty version is not reported; only a failed read is, as the
        // next test shows.
        EXPECT_TRUE(warnings().isEmpty());
    }
}

TEST_F(VersionResolverTest, WarnsOnceWhenThePackageCannotBeReadAndKeepsTheAnswer)
{
    int reads = 0;
    // The return type has to be written out, because a lambda that only throws would be deduced to
    // return void.
    AppVersionResolver::setPackageInfoReader([&reads]() -> AppVersionResolver::PackageInfo {
        ++reads;
        throw std::runtime_error("version resource missing");
    });
    EXPECT_EQ(await(AppVersionResolver::resolve()), QStringLiteral("1.0.12+16"));
    EXPECT_EQ(await(AppVersionResolver::resolve()), QStringLiteral("1.0.12+16"));

    // The fallback is held like a proper answer: the second resolve() neither reads again nor adds
    // a second warning.
    EXPECT_EQ(reads, 1);
    const QList<LogEntry> found = warnings();
    // ASSERT guards the access to found[0] below.
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].message.contains(QStringLiteral("version resource missing")));
    EXPECT_EQ(found[0].errorSource, ErrorSource::frontend);
}

TEST_F(VersionResolverTest, ReadsTheBuildsOwnVersionOnceAndHoldsIt)
{
    // Puts an answer in place before the reader changes, so that 9.9.9+1 below proves that setting
    // a reader discards it.
    EXPECT_EQ(await(AppVersionResolver::resolve()), QStringLiteral("1.0.12+16"));

    int reads = 0;
    AppVersionResolver::setPackageInfoReader([&reads] {
        ++reads;
        return AppVersionResolver::PackageInfo { "9.9.9", "1" };
    });
    EXPECT_EQ(await(AppVersionResolver::resolve()), QStringLiteral("9.9.9+1"));
    EXPECT_EQ(await(AppVersionResolver::resolve()), QStringLiteral("9.9.9+1"));
    EXPECT_EQ(reads, 1);
}
