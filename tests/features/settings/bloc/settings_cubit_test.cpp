/*
 * Checks what the cubit does while no centre or role is known. One test edits a field, saves, and
 * reads both the emitted notice and the state left behind. The other changes the stored switches
 * and builds a second cubit over the same store.
 */
#include "features/settings/bloc/settings_cubit.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/providers/center_provider.h"
#include "core/providers/settings_provider.h"
#include "support/await.h"

namespace {

// What the settings' state holder does before any centre is known: the centre context holds no
// centre and no role.
class SettingsCubitWithoutCentreTest : public ::testing::Test
{
protected:
    CenterProvider center;
    SettingsProvider settings;
    SettingsCubit cubit { center, settings };
    // Declared after the cubit, because the spy connects to it on construction.
    QSignalSpy notices { &cubit, &SettingsCubit::notice };
};

TEST_F(SettingsCubitWithoutCentreTest, ASaveFailsAndKeepsTheEdits)
{
    cubit.editField(CenterInfoField::address, QStringLiteral("شارع النيل"));
    await(cubit._saveSettings());

    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "فشل حفظ التغييرات");
    EXPECT_EQ(notices[0][1].value<SettingsNoticeKind>(), SettingsNoticeKind::failure);
    EXPECT_TRUE(cubit.state().hasChanges);
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_EQ(cubit.state().fields.address, "شارع النيل");
}

TEST_F(SettingsCubitWithoutCentreTest, NoRoleMeansNoManagersSectionsAndTheStoredSwitches)
{
    EXPECT_FALSE(cubit.state().isManager);
    EXPECT_TRUE(cubit.state().emailNotifications);
    settings.setNotificationSettings(false, true);
    // The switches change behind the first cubit, so a new one shows that its starting state comes
    // from the store.
    SettingsCubit reopened(center, settings);
    EXPECT_FALSE(reopened.state().emailNotifications);
    EXPECT_TRUE(reopened.state().smsNotifications);
}

} // namespace
