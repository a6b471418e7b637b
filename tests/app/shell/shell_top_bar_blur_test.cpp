#include "app/shell/shell_top_bar.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/shell/striped_shell.h"
#include "core/widgets/backdrop_blur.h"
#include "support/missing_widget.h"
#include "support/real_time_limit.h"

namespace {

BackdropBlur *blurOf(ShellTopBar *bar)
{
    return required(bar->findChild<BackdropBlur *>(), QStringLiteral("the top bar's BackdropBlur"), bar);
}

} // namespace

TEST(ShellTopBarBlur, WhatLiesBeneathTheBarShowsBlurredNotSharp)
{
    StripedShell shell(800);
    shell.show();
    BackdropBlur *blur = blurOf(shell.bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blur->backdrop().isNull(); }, RealTimeLimit::of(5000)));

    const QImage shown = shell.grab().toImage();
    // A row through the middle of the bar, away from its rounded ends and the buttons at its sides.
    const QRect bar = shell.bar->geometry();
    const int y = bar.top() + 6;
    int largestStep = 0;
    int darkest = 255;
    int lightest = 0;
    for (int x = bar.left() + 80; x < bar.right() - 300; ++x) {
        const int grey = qGray(shown.pixel(x, y));
        largestStep = std::max(largestStep, std::abs(grey - qGray(shown.pixel(x - 1, y))));
        darkest = std::min(darkest, grey);
        lightest = std::max(lightest, grey);
    }
    // Through a merely translucent face each column edge would jump by about half of white.
    EXPECT_LT(largestStep, 24);
    EXPECT_GT(lightest - darkest, 10) << "the columns beneath should still show through, softened";
    // Outside the bar the columns stay as sharp as they are drawn.
    EXPECT_GT(std::abs(qGray(shown.pixel(79, 200)) - qGray(shown.pixel(80, 200))), 200);
}

// What a frame costs is measured by benchmarks/top_bar_blur_benchmark.
TEST(ShellTopBarBlur, APaintDrawsTheKeptBackdropWithoutTakingItAgain)
{
    StripedShell shell(1280);
    shell.show();
    BackdropBlur *blur = blurOf(shell.bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blur->backdrop().isNull(); }, RealTimeLimit::of(5000)));

    const qint64 kept = blur->backdrop().cacheKey();
    for (int frame = 0; frame < 5; ++frame)
        shell.bar->repaint();
    EXPECT_EQ(blur->backdrop().cacheKey(), kept) << "a paint took the backdrop again";
}
