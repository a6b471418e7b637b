/*
 * Checks how a width maps to a device class and how that class picks padding, grid and other
 * values. The helpers take either a plain width or a widget, and for a widget the width of its
 * window counts. The last test follows a live ResponsiveLayout through several window sizes and
 * expects just the matching child to be visible.
 */
#include "core/widgets/responsive_layout.h"
#include "core/widgets/responsive_utils.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ResponsiveUtils, ClassifiesTheWidthAtEachBoundary)
{
    // Each class starts at its lower bound: 600, 1024 and 1440 already belong to the wider class.
    // Fractions are not rounded up, so 1023.9 is still a tablet.
    const struct
    {
        double width;
        DeviceType type;
    } cases[] = {
        { 0, DeviceType::mobile },
        { 599.9, DeviceType::mobile },
        { 600, DeviceType::tablet },
        { 1023, DeviceType::tablet },
        { 1023.9, DeviceType::tablet },
        { 1024, DeviceType::desktop },
        { 1439, DeviceType::desktop },
        { 1439.5, DeviceType::desktop },
        { 1440, DeviceType::largeDesktop },
        { 3840, DeviceType::largeDesktop },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ResponsiveUtils::getDeviceType(c.width), c.type);
        EXPECT_EQ(ResponsiveUtils::isMobile(c.width), c.type == DeviceType::mobile);
        EXPECT_EQ(ResponsiveUtils::isTablet(c.width), c.type == DeviceType::tablet);
    }
    EXPECT_EQ(toString(DeviceType::largeDesktop), "DeviceType.largeDesktop");
}

TEST(ResponsiveUtils, GivesEachClassItsPaddingGridAndSpacing)
{
    const struct
    {
        double width;
        int padding, columns, spacing;
        double aspectRatio;
    } cases[] = {
        { 375, 16, 1, 12, 2.5 },
        { 800, 24, 2, 16, 1.3 },
        { 1280, 32, 3, 20, 1.1 },
        // A large desktop has its own columns and cell shape but the desktop's padding and spacing.
        { 1920, 32, 4, 20, 1.25 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // One padding value applies to all four sides.
        EXPECT_EQ(
            ResponsiveUtils::getPagePadding(c.width), QMargins(c.padding, c.padding, c.padding, c.padding));
        EXPECT_EQ(ResponsiveUtils::getGridColumns(c.width), c.columns);
        EXPECT_EQ(ResponsiveUtils::getGridSpacing(c.width), c.spacing);
        EXPECT_DOUBLE_EQ(ResponsiveUtils::getGridAspectRatio(c.width), c.aspectRatio);
    }
}

TEST(ResponsiveUtils, ALargeDesktopFallsBackToTheDesktopValue)
{
    // The values are passed as desktop, mobile, tablet and then an optional large one, not from
    // narrow to wide. At 1500 with no large value the desktop one is used.
    EXPECT_EQ(ResponsiveUtils::responsiveValue<QString>(1500, "desktop", "mobile", "tablet"), "desktop");
    EXPECT_EQ(
        ResponsiveUtils::responsiveValue<QString>(1500, "desktop", "mobile", "tablet", "large"), "large");
    // A large value is given, but 1200 is below 1440, so it is ignored.
    EXPECT_EQ(
        ResponsiveUtils::responsiveValue<QString>(1200, "desktop", "mobile", "tablet", "large"), "desktop");
    EXPECT_EQ(ResponsiveUtils::responsiveValue(599, 3, 1, 2, 4), 1);
}

TEST(ResponsiveUtils, ReadsTheWidthOfTheWidgetsWindow)
{
    QWidget window;
    window.resize(700, 500);
    auto *inner = new QWidget(&window);
    inner->resize(100, 100);
    // By its own 100 pixels the inner widget would be a mobile; its window's 700 makes it a tablet
    // with margins of 24.
    EXPECT_EQ(ResponsiveUtils::getDeviceType(inner), DeviceType::tablet);
    EXPECT_EQ(ResponsiveUtils::getPagePadding(inner), QMargins(24, 24, 24, 24));
}

TEST(ResponsiveLayout, ShowsTheChildOfTheWindowsClassAsTheWindowIsResized)
{
    QWidget window;
    auto *mobile = new QLabel("mobile");
    auto *tablet = new QLabel("tablet");
    auto *desktop = new QLabel("desktop");
    auto *layout = new QVBoxLayout(&window);
    auto *responsive = new ResponsiveLayout(mobile, tablet, desktop);
    // Narrow inside a wide window: the window's width decides, not the widget's own.
    responsive->setMaximumWidth(300);
    layout->addWidget(responsive);
    window.resize(1600, 900);
    window.show();

    // The first step repeats the size the window was shown with, so it checks the initial choice;
    // the others cross class bounds in both directions. Capped at 300 pixels, the layout's own
    // width would give mobile throughout.
    const struct
    {
        int width;
        QWidget *shown;
    } steps[] = { { 1600, desktop }, { 500, mobile }, { 800, tablet }, { 1100, desktop }, { 599, mobile } };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.width);
        window.resize(step.width, 900);
        // Checked right after resize() with no events processed in between, so the switch must not
        // be put off to a later pass of the event loop.
        EXPECT_EQ(responsive->currentChild(), step.shown);
        EXPECT_TRUE(step.shown->isVisible());
        for (QWidget *child : { mobile, tablet, desktop }) {
            if (child != step.shown) {
                EXPECT_FALSE(child->isVisible());
            }
        }
    }
}
