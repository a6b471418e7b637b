// The updater's digest of a 500 MB download: throughput (median of 5 runs) and the process's peak
// resident memory, which must stay near the read buffer's size rather than the file's.
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "features/updater/data/data_sources/update_local_data_source_impl.h"

namespace {

constexpr qint64 fileSize = 500LL * 1024 * 1024;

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
    std::printf(
        "peak resident memory: %ld KB before hashing, %ld KB after\n", residentBefore, peakResidentKb());
    return 0;
}
