/*
 * Pins how a version text is read into three parts and a build, written back, and ordered.
 */
#include "features/updater/domain/entities/version.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

TEST(Version, ParsesEveryTextIntoFourWholeNumbers)
{
    // A part that is missing or no whole number becomes 0 and leaves the others alone: "1.x.3+b"
    // gives 1, 0, 3 and build 0. Writing fills in what was missing, so "1.2" comes back as
    // "1.2.0+0".
    const struct
    {
        const char *text;
        Version version;
        const char *written;
    } cases[] = {
        { "1.0.12+16", { 1, 0, 12, 16 }, "1.0.12+16" },
        { "1.2", { 1, 2, 0, 0 }, "1.2.0+0" },
        { " 2.3.4 ", { 2, 3, 4, 0 }, "2.3.4+0" },
        { "v2", { 0, 0, 0, 0 }, "0.0.0+0" },
        { "1.x.3+b", { 1, 0, 3, 0 }, "1.0.3+0" },
        { "", { 0, 0, 0, 0 }, "0.0.0+0" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Version parsed = Version::parse(c.text);
        EXPECT_EQ(parsed, c.version);
        EXPECT_EQ(parsed.toString(), c.written);
    }
}

TEST(Version, OrdersByEachPartInTurnDownToTheBuild)
{
    // The first part that differs decides: 1.1.0 beats 1.0.99+99 at the second. Parts compare as
    // numbers, since as text "2.0.0" would come after "10.0.0".
    const struct
    {
        const char *left;
        const char *right;
        int order;
    } cases[] = {
        { "1.0.12+17", "1.0.12+16", 1 },
        { "1.0.12", "1.0.12+16", -1 },
        { "1.0.12+16", "1.0.12+16", 0 },
        { "1.1.0", "1.0.99+99", 1 },
        { "2.0.0", "10.0.0", -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        const Version left = Version::parse(c.left);
        const Version right = Version::parse(c.right);
        // Held to exactly -1, 0 or 1, not just to the sign.
        EXPECT_EQ(left.compareTo(right), c.order);
        EXPECT_EQ(left.isNewerThan(right), c.order > 0);
    }
}
