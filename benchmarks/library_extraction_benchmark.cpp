// The library's text extraction of a 300-page PDF: the median time of five runs, and the longest
// gap of a 16 ms timer on the UI thread while the worker parses. Run with QT_QPA_PLATFORM=offscreen.
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "features/library/data/center_library_repository.h"

namespace {

void writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < 40; ++line)
            painter.drawText(40, 40 + line * 18,
                QStringLiteral("Chemistry notes, page %1, line %2: reactions and their rates")
                    .arg(page + 1)
                    .arg(line + 1));
    }
}

struct Run
{
    qint64 ms = 0;
    qint64 longestGap = 0;
    qsizetype characters = 0;
};

Run measure(const QString &path)
{
    CenterLibraryRepository repository;
    Run run;
    QEventLoop loop;
    QElapsedTimer sinceTick;
    QTimer timer;
    timer.setInterval(16);
    QObject::connect(
        &timer, &QTimer::timeout, [&] { run.longestGap = std::max(run.longestGap, sinceTick.restart()); });
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    timer.start();
    [](CenterLibraryRepository &repo, QString file, Run &out, QEventLoop &done) -> QCoro::Task<> {
        auto extraction = repo.extractTextFromPdf(file);
        const std::optional<QString> text = co_await std::move(extraction);
        out.characters = text ? text->size() : 0;
        done.quit();
    }(repository, path, run, loop);
    loop.exec();
    run.ms = total.elapsed();
    run.longestGap = std::max(run.longestGap, sinceTick.elapsed());
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.pdf"));
    writePdf(path, 300);
    std::vector<qint64> times;
    std::vector<qint64> gaps;
    for (int i = 0; i < 5; ++i) {
        const Run run = measure(path);
        std::printf("run %d: %lld ms, %lld characters, longest UI gap %lld ms\n", i + 1, qint64(run.ms),
            qint64(run.characters), qint64(run.longestGap));
        times.push_back(run.ms);
        gaps.push_back(run.longestGap);
    }
    std::sort(times.begin(), times.end());
    std::printf("300 pages: median %lld ms of 5 runs; longest gap of the 16 ms UI timer %lld ms\n",
        qint64(times[2]), qint64(*std::max_element(gaps.begin(), gaps.end())));
    return 0;
}
