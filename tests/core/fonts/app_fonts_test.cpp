/*
 * Registers the bundled fonts and checks that Qt resolves each family to itself; for a missing one
 * QFontInfo would name a substitute.
 */
#include "core/fonts/app_fonts.h"

#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

TEST(AppFonts, EveryBundledFamilyResolvesToItself)
{
    EXPECT_GE(AppFonts::registerBundledFonts(), 4);
    for (const QString &family :
        { AppFonts::cairo, AppFonts::outfit, AppFonts::roboto, AppFonts::robotoMono }) {
        SCOPED_TRACE(family.toStdString());
        EXPECT_EQ(QFontInfo(QFont(family, 12)).family(), family);
    }
}
