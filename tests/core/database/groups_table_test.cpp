/*
 * Checks how group rows take their defaults and refuse bad values. One test writes the same
 * partial row over an existing group and as a new one, then compares what each holds. The other
 * covers the active flag when it is false, absent and out of range.
 */
#include "core/database/groups_table.h"

#include <gtest/gtest.h>

#include "core/database/database_test_fixture.h"

TEST_F(DatabaseTest, GroupUpsertLeavingTypeAndPaymentMethodUnsetKeepsThemOnExistingRows)
{
    GroupsCompanion privateGroup = minimalGroup("g1");
    // Both values differ from the defaults that g2 shows below, so a pull that reset them would be
    // noticed.
    privateGroup.groupType = "private";
    privateGroup.paymentMethod = "per_session";
    db.groups().insert(privateGroup);

    // A pull from the backend writes every column but these two, in one transaction.
    const QDateTime pulledAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    db.transaction([&] {
        for (const QString &id : { QStringLiteral("g1"), QStringLiteral("g2") }) {
            GroupsCompanion pulled = minimalGroup(id);
            pulled.groupName = "Pulled " + id;
            pulled.isSynced = true;
            pulled.updatedAt = pulledAt;
            db.groups().insertOrUpdate(pulled);
        }
    });

    const GroupData existing = db.groups().selectOne(Groups::id.equals("g1"));
    EXPECT_EQ(existing.groupName, "Pulled g1");
    EXPECT_EQ(existing.groupType, "private");
    EXPECT_EQ(existing.paymentMethod, "per_session");
    EXPECT_TRUE(existing.isSynced);
    EXPECT_EQ(existing.updatedAt, pulledAt);

    // g2 had no earlier row to keep values from, so its two unset columns take their defaults.
    const GroupData added = db.groups().selectOne(Groups::id.equals("g2"));
    EXPECT_EQ(added.groupType, "group");
    EXPECT_EQ(added.paymentMethod, "monthly");
    EXPECT_EQ(added.locationName, std::nullopt);
}

TEST_F(DatabaseTest, GroupActiveFlagIsRequiredAndHeldToZeroOrOne)
{
    GroupsCompanion inactive = minimalGroup("g1");
    inactive.isActive = false;
    db.groups().insert(inactive);
    EXPECT_EQ(storedRow("groups", "id", "g1").value("is_active"), SqlValue(0));
    EXPECT_FALSE(db.groups().selectOne(Groups::id.equals("g1")).isActive);

    GroupsCompanion unset = minimalGroup("g2");
    unset.isActive = Field<bool>::absent();
    unset.status = Field<QString>::absent();
    try {
        db.groups().insert(unset);
        FAIL() << "the group was stored";
    } catch (const InvalidDataException &error) {
        // Both problems arrive in one exception, status first although isActive was cleared first.
        EXPECT_EQ(error.problems(),
            (QStringList { "status is required but absent", "isActive is required but absent" }));
    }
    // Raw SQL goes round the companion's bool member, so here the database itself has to refuse
    // the 2.
    EXPECT_THROW(db.execute("UPDATE groups SET is_active = 2"), DatabaseException);
    EXPECT_EQ(db.groups().count(), 1);
}
