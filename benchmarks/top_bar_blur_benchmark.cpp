// What a frame of the top bar's blurred face costs at 1280 pixels wide, in processor time of the
// UI thread (which does not grow while other programs hold the processor): the median of 61
// paints with and without the bar's drop shadow, of 61 retakes of the blurred backdrop, and of 5
// blurs at the bar's full size, as a paint blurring without the quarter-size backdrop would do
// on every frame. Fails (exit 1) when the face or a retake costs 3 ms or more, or the face half
// of the full-size blur or more: a full-size blur on every frame (about 5 ms here) passes them.
// The drop shadow is blurred again on every paint by its graphics effect, from a few to over
// twenty milliseconds on a loaded machine, so the bounds are on the face without it.
//
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/benchmarks/top_bar_blur_benchmark

#include <QApplication>
#include <QGraphicsEffect>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/shell/striped_shell.h"
#include "core/fonts/app_fonts.h"
#include "core/widgets/backdrop_blur.h"

namespace {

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
    std::sort(samples.begin(), samples.end());
    return double(samples[samples.size() / 2]) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppFonts::registerBundledFonts();
    StripedShell shell(1280);
    shell.show();
    BackdropBlur *blur = shell.bar->findChild<BackdropBlur *>();
    if (!blur || !QTest::qWaitFor([&] { return !blur->backdrop().isNull(); }, 5000)) {
        std::puts("FAILED: the top bar has no blurred backdrop");
        return 1;
    }

    const double frameMs = medianCpuMs(61, [&] { shell.bar->repaint(); });
    QGraphicsEffect *shadow = shell.bar->graphicsEffect();
    if (shadow)
        shadow->setEnabled(false);
    const double faceMs = medianCpuMs(61, [&] { shell.bar->repaint(); });
    if (shadow)
        shadow->setEnabled(true);
    const double refreshMs = medianCpuMs(61, [&] { blur->refresh(); });
    const QImage fullSize = shell.grab(shell.bar->geometry()).toImage();
    const double fullBlurMs = medianCpuMs(5, [&] { BackdropBlur::blurred(fullSize, 16); });
    std::printf("top bar %d px wide, processor time per frame: %.2f ms, of which the blurred face %.2f ms; "
                "backdrop taken and blurred again %.2f ms, a full-size blur %.2f ms (medians)\n",
        shell.bar->width(), frameMs, faceMs, refreshMs, fullBlurMs);
    const bool within = faceMs < 3.0 && refreshMs < 3.0 && faceMs < fullBlurMs / 2;
    std::puts(within ? "ok" : "FAILED: over the bounds");
    return within ? 0 : 1;
}
