/*
 * Checks how a window size selects a design size and yields scale factors, first on plain values
 * and then on a live window. ScreenUtil is a single shared instance, so the last test attaches a
 * window to it, follows two resizes and finally resets it.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/widgets/screen_util.h"

namespace {

using ScreenUtilTest = ::testing::Test;

} // namespace

TEST(ScreenMetrics, DesignSizeFollowsTheWindowWidth)
{
    const struct
    {
        int width;
        QSize design;
    } cases[] = {
        { 320, { 390, 844 } },
        { 599, { 390, 844 } },
        { 600, { 800, 1280 } },
        { 1199, { 800, 1280 } },
        { 1200, { 1440, 900 } },
        { 2560, { 1440, 900 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ScreenMetrics::designSizeFor(c.width), c.design);
    }
}

TEST(ScreenMetrics, ScalesByWidthHeightTheSmallerOfBothAndTextByWidth)
{
    // A factor is window size over design size: 600 / 800 = 0.75 wide, 960 / 1280 = 0.75 high.
    const struct
    {
        const char *name;
        QSize window;
        qreal w, h;
    } cases[] = {
        { "the phone design itself", { 390, 844 }, 1.0, 1.0 },
        { "just below the tablet width", { 599, 844 }, 599.0 / 390, 1.0 },
        { "the first tablet width", { 600, 1280 }, 0.75, 1.0 },
        { "the last tablet width", { 1199, 960 }, 1199.0 / 800, 0.75 },
        { "the desktop design itself", { 1440, 900 }, 1.0, 1.0 },
        { "a short window is measured as 700 high", { 1440, 450 }, 1.0, 700.0 / 900 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenMetrics m = ScreenMetrics::forWindow(c.window);
        EXPECT_DOUBLE_EQ(m.scaleWidth, c.w);
        EXPECT_DOUBLE_EQ(m.scaleHeight, c.h);
        EXPECT_DOUBLE_EQ(m.w(12), 12 * c.w);
        EXPECT_DOUBLE_EQ(m.h(4), 4 * c.h);
        // Radii take the smaller factor: at 600 x 1280, r(16) is 16 * 0.75 = 12.
        EXPECT_DOUBLE_EQ(m.r(16), 16 * qMin(c.w, c.h));
        EXPECT_DOUBLE_EQ(m.sp(13), 13 * c.w);
    }
}

TEST_F(ScreenUtilTest, AnAttachedWindowIsMeasuredAgainWhenResized)
{
    QWidget window;
    window.resize(1000, 800);
    window.show();
    QApplication::processEvents();
    ScreenUtil::instance().attachTo(&window);
    EXPECT_EQ(ScreenUtil::instance().metrics().designSize, QSize(800, 1280));
    // 1000 / 800 = 1.25, so 10 becomes 12.5.
    EXPECT_DOUBLE_EQ(ScreenUtil::w(10), 12.5);

    // Created after attaching, so only the two resizes are counted.
    QSignalSpy changed(&ScreenUtil::instance(), &ScreenUtil::metricsChanged);
    const auto resizeTo = [&](int width) {
        window.resize(width, 800);
        QApplication::processEvents();
        return ScreenUtil::instance().metrics().designSize;
    };
    EXPECT_EQ(resizeTo(1300), QSize(1440, 900));
    EXPECT_EQ(resizeTo(599), QSize(390, 844));
    EXPECT_EQ(changed.count(), 2);

    ScreenUtil::instance().reset();
    // An attached window 1000 wide would give 800 x 1280, and the last measurement was 390 x 844;
    // 1440 x 900 therefore shows that reset() restored a default and stopped following the window.
    EXPECT_EQ(resizeTo(1000), QSize(1440, 900));
}
