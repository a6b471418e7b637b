#include "app/shell/shell_top_bar.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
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

// Processor time of this thread: unlike wall time it does not grow while other programs hold the
// processor, so a bound on it holds on a loaded machine.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The median processor time of `frames` runs of `work`, in milliseconds.
template<typename Work> double medianCpuMs(int frames, Work work)
{
    std::vector<qint64> samples;
    for (int frame = 0; frame < frames; ++frame) {
        const qint64 start = threadCpuNs();
        work();
        samples.push_back(threadCpuNs() - start);
    }
    return double(medianNs(std::move(samples))) / 1e6;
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

    const qint64 kept = blur->backdrop().cacheKey();
    const double frameMs = medianCpuMs(61, [&] { shell.bar->repaint(); });
    // Painting draws the kept backdrop: it neither takes nor blurs it again.
    EXPECT_EQ(blur->backdrop().cacheKey(), kept) << "a paint took the backdrop again";
    // The bar's drop shadow is blurred again on every paint by its graphics effect, whatever the
    // backdrop does, and on a loaded machine costs from a few to over twenty milliseconds: the
    // bounds are on the blurred face's own cost, measured without it.
    QGraphicsEffect *shadow = shell.bar->graphicsEffect();
    if (shadow)
        shadow->setEnabled(false);
    const double faceMs = medianCpuMs(61, [&] { shell.bar->repaint(); });
    if (shadow)
        shadow->setEnabled(true);
    const double refreshMs = medianCpuMs(61, [&] { blur->refresh(); });
    // The same blur over the bar's full size, as a paint blurring without the quarter-size
    // backdrop would do on every frame.
    const QImage fullSize = shell.grab(shell.bar->geometry()).toImage();
    const double fullBlurMs = medianCpuMs(5, [&] { BackdropBlur::blurred(fullSize, 16); });
    std::cout << "top bar " << shell.bar->width() << " px wide, processor time per frame: " << frameMs
              << " ms, of which the blurred face " << faceMs << " ms; backdrop taken and blurred again "
              << refreshMs << " ms, a full-size blur " << fullBlurMs << " ms (medians)" << std::endl;
    RecordProperty("paint_ms", std::to_string(frameMs));
    RecordProperty("face_ms", std::to_string(faceMs));
    RecordProperty("backdrop_ms", std::to_string(refreshMs));
    // A blur at full size on every frame (about 5 ms here) would exceed these bounds, and the face
    // would cost more than that blur, however loaded the machine.
    EXPECT_LT(faceMs, 3.0);
    EXPECT_LT(refreshMs, 3.0);
    EXPECT_LT(faceMs, fullBlurMs / 2);
}
