/*
 * Checks that a user read from a JSON row gets defaults for absent keys, rejects strict fields of
 * the wrong JSON kind, and compares by some of its fields only.
 */
#include "shared/models/auth_models.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/utils/json_read.h"
#include "shared/models/model_test_support.h"

TEST(CenterUserFromJson, FallsBackToUnknownAndStaff)
{
    // The phone is a JSON number here and must come back as the text 1001, while a number in email
    // throws in the next test.
    const CenterUser u = CenterUser::fromJson(row(R"({"id": "u1", "phone": 1001})"));
    EXPECT_EQ(u.id, "u1");
    EXPECT_EQ(u.fullName, "Unknown");
    EXPECT_EQ(u.role, "staff");
    EXPECT_EQ(u.phone, "1001");
    EXPECT_TRUE(u.isActive);
    EXPECT_FALSE(u.email || u.avatarUrl);

    const CenterUser full = CenterUser::fromJson(row(R"({"id": "u2", "full_name": "منى", "email": "m@x.com",
        "role": "assistant", "is_active": false, "avatar_url": "https://a/b.png"})"));
    EXPECT_EQ(full.fullName, "منى");
    EXPECT_EQ(full.role, "assistant");
    EXPECT_FALSE(full.isActive);
    EXPECT_EQ(full.email, QString("m@x.com"));
    EXPECT_EQ(full.avatarUrl, QString("https://a/b.png"));
}

TEST(CenterUserFromJson, FailsOnStrictFieldsOfAnotherKindAndComparesIdentity)
{
    for (const char *json : { R"({"is_active": "true"})", R"({"email": 1})", R"({"avatar_url": {}})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(CenterUser::fromJson(row(json)), JsonReadError);
    }
    CenterUser a { .id = "u1", .fullName = "A", .phone = "1" };
    CenterUser b = a;
    // Phone and email may differ without breaking equality; isActive may not.
    b.phone = "2";
    b.email = "e";
    EXPECT_EQ(a, b);
    b.isActive = false;
    EXPECT_NE(a, b);
}
