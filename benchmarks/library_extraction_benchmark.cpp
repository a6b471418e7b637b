// The library's text extraction of a 300-page PDF: the median time of five runs, and the longest
// gap of a 16 ms timer on the UI thread while the worker parses. Exits 1 when a run did not give
// back every line the PDF was written with, or when the timer waited as long as an extraction
// takes: the UI thread then did the parsing, or waited for it. Run with QT_QPA_PLATFORM=offscreen.
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchmark_verdict.h"
#include "features/library/data/center_library_repository.h"

namespace {

constexpr int kPages = 300;
constexpr int kLines = 40;

QString lineOf(int page, int line)
{
    return QStringLiteral("Chemistry notes, page %1, line %2: reactions and their rates").arg(page).arg(line);
}

void writePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < kPages; ++page) {
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < kLines; ++line)
            painter.drawText(40, 40 + line * 18, lineOf(page + 1, line + 1));
    }
}

// How many of the lines written the text holds, each on a line of its own.
int linesFound(const QString &text)
{
    QSet<QString> lines;
    for (const QStringView line : QStringView(text).split(u'\n'))
        lines.insert(line.trimmed().toString());
    int found = 0;
    for (int page = 1; page <= kPages; ++page) {
        for (int line = 1; line <= kLines; ++line)
            found += lines.contains(lineOf(page, line)) ? 1 : 0;
    }
    return found;
}

struct Run
{
    qint64 ms = 0;
    qint64 longestGap = 0;
    QString text;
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
        out.text = text.value_or(QString());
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
    writePdf(path);
    std::vector<qint64> times;
    std::vector<qint64> gaps;
    int fewestLines = kPages * kLines;
    for (int i = 0; i < 5; ++i) {
        const Run run = measure(path);
        const int lines = linesFound(run.text);
        std::printf("run %d: %lld ms, %lld characters, %d of %d lines, longest UI gap %lld ms\n", i + 1,
            qint64(run.ms), qint64(run.text.size()), lines, kPages * kLines, qint64(run.longestGap));
        times.push_back(run.ms);
        gaps.push_back(run.longestGap);
        fewestLines = std::min(fewestLines, lines);
    }
    std::sort(times.begin(), times.end());
    const qint64 longestGap = *std::max_element(gaps.begin(), gaps.end());
    std::printf("%d pages: median %lld ms of 5 runs; longest gap of the 16 ms UI timer %lld ms\n", kPages,
        qint64(times[2]), longestGap);
    BenchmarkVerdict verdict;
    verdict.holds(QStringLiteral("every run gave back every line written"), fewestLines == kPages * kLines);
    verdict.holds(
        QStringLiteral("the UI timer never waited as long as an extraction"), longestGap < times[2]);
    return verdict.finish();
}
