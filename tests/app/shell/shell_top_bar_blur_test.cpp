#include "app/shell/shell_top_bar.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "core/widgets/backdrop_blur.h"
#include "support/missing_widget.h"

namespace {

// A window painting sharp black and white columns, 80 pixels wide, beneath a top bar kept off its
// edges as the shell keeps it; the bar's face is made half transparent so that what is beneath
// shows.
class StripedShell final : public QWidget
{
public:
    explicit StripedShell(int width)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 0);
        column->addWidget(bar);
        column->addStretch(1);
        bar->setStyleSheet(QStringLiteral("QFrame#shellTopBar { background-color: rgba(255, 255, 255, 128);"
                                          " border-radius: 16px; }"));
        resize(width, 300);
    }

    ShellTopBar *bar = new ShellTopBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (int x = 0; x < width(); x += 160)
            painter.fillRect(QRect(x, 0, 80, height()), Qt::black);
    }
};

BackdropBlur *blurOf(ShellTopBar *bar)
{
    return required(bar->findChild<BackdropBlur *>(), QStringLiteral("the top bar's BackdropBlur"), bar);
}

qint64 medianNs(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

TEST(ShellTopBarBlur, WhatLiesBeneathTheBarShowsBlurredNotSharp)
{
    StripedShell shell(800);
    shell.show();
    BackdropBlur *blur = blurOf(shell.bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blur->backdrop().isNull(); }, 5000));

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

TEST(ShellTopBarBlur, AFrameOfTheBlurredBarAt1280WideCostsFarLessThanA60HzFrame)
{
    StripedShell shell(1280);
    shell.show();
    BackdropBlur *blur = blurOf(shell.bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blur->backdrop().isNull(); }, 5000));

    std::vector<qint64> paints;
    std::vector<qint64> refreshes;
    QElapsedTimer timer;
    for (int frame = 0; frame < 30; ++frame) {
        timer.start();
        shell.bar->repaint();
        paints.push_back(timer.nsecsElapsed());
        timer.start();
        blur->refresh();
        refreshes.push_back(timer.nsecsElapsed());
    }
    const double paintMs = double(medianNs(paints)) / 1e6;
    const double refreshMs = double(medianNs(refreshes)) / 1e6;
    std::cout << "top bar " << shell.bar->width() << " px wide: paint " << paintMs << " ms per frame, backdrop taken"
              << " and blurred again " << refreshMs << " ms (medians of 30)" << std::endl;
    RecordProperty("paint_ms", std::to_string(paintMs));
    RecordProperty("backdrop_ms", std::to_string(refreshMs));
    EXPECT_LT(paintMs, 8.0);
    EXPECT_LT(refreshMs, 8.0);
}
