// The updater's digest of a 500 MB download: throughput (median of 5 runs) and the process's peak
// resident memory, which must stay near the read buffer's size rather than the file's: the run
// exits 1 when the peak rose nearer the file's size than the buffer's.
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchmark_verdict.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"

namespace {

constexpr qint64 fileSize = 500LL * 1024 * 1024;
// The digest reads the file a mebibyte at a time.
constexpr qint64 readBufferKb = 1024;

long peakResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("release.zip"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 + 17);
        for (qint64 written = 0; written < fileSize; written += block.size())
            file.write(block);
    }
    const long residentBefore = peakResidentKb();

    UpdateLocalDataSourceImpl local;
    std::vector<double> speeds;
    QString digest;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        digest = QCoro::waitFor(local.calculateSha256(path));
        speeds.push_back(double(fileSize) / (1024.0 * 1024.0) / (double(timer.nsecsElapsed()) / 1e9));
    }
    std::sort(speeds.begin(), speeds.end());
    std::printf("sha256 of %lld MB: median %.1f MB/s (runs %.1f .. %.1f), digest %s\n",
        fileSize / (1024 * 1024), speeds[2], speeds.front(), speeds.back(), qPrintable(digest.left(16)));
    const long residentAfter = peakResidentKb();
    std::printf(
        "peak resident memory: %ld KB before hashing, %ld KB after (read buffer %lld KB, file %lld KB)\n",
        residentBefore, residentAfter, readBufferKb, fileSize / 1024);
    BenchmarkVerdict verdict;
    const double halfway = double(readBufferKb + fileSize / 1024) / 2;
    verdict.withinBudget(QStringLiteral("the rise of the peak resident memory (KB)"),
        double(residentAfter - residentBefore), halfway);
    return verdict.finish();
}
