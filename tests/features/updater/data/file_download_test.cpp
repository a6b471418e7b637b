#include "features/updater/data/data_sources/file_download.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/error/app_exceptions.h"
#include "features/updater/data/hand_written_server.h"
#include "features/updater/data/updater_data_fixture.h"
#include "support/fake_http_server.h"
#include "support/real_time_limit.h"

namespace {

// What a download reported, signal by signal.
struct DownloadRecord
{
    // The connections capture this and last as long as the stream, so the record must stay at its
    // address and no signal may arrive after it is gone.
    explicit DownloadRecord(DownloadProgressStream &stream)
    {
        QObject::connect(
            &stream, &DownloadProgressStream::progressed, [this](double share) { shares.append(share); });
        QObject::connect(&stream, &DownloadProgressStream::finished, [this] { finished = true; });
        QObject::connect(&stream, &DownloadProgressStream::failed, [this, &stream] {
            failed = true;
            error = errorText(stream.error());
        });
    }
    // True for either ending, so a wait on it returns at once when a download fails instead of
    // running to its limit; the test then tells the two apart.
    bool ended() const { return finished || failed; }

    QList<double> shares;
    bool finished = false;
    bool failed = false;
    QString error;
};

// A file that cannot be opened gives an empty array, the same as an empty file, so compare only
// with bodies that have content.
QByteArray readAllOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each byte follows from its index: 7, 38, 69 and so on, wrapping at 256, so index 9 gives 286 -
// 256 = 30. The pattern repeats after 256 bytes, so lost or swapped data shows up unless it is
// shifted by a multiple of that. The int product limits size to about 69 million.
QByteArray bodyOf(int size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char(i * 31 + 7);
    return body;
}

class FileDownloadTest : public UpdaterDataTest
{
protected:
    QString target = TestEnvironment::tempPath() + "/updates/nested/kestrova.zip";
};

} // namespace

TEST_F(FileDownloadTest, WritesTheBodyToTheFileAndReportsItsShareUpToOne)
{
    // At 3 MiB the body is likely to arrive in several pieces, which gives the loop below
    // neighbouring shares to compare; a single share of 1.0 would pass too.
    const QByteArray body = bodyOf(3 * 1024 * 1024);
    FakeHttpServer server([&](std::shared_ptr<FakeExchange> exchange) {
        exchange->respond(200, { { "Content-Type", "application/zip" } }, body);
    });
    const quint16 port = server.listen(0);
    FileDownload download(QUrl(QStringLiteral("http://127.0.0.1:%1/kestrova.zip").arg(port)), target);
    DownloadRecord record(download);

    download.listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.ended(); }, RealTimeLimit::of(10'000)));

    EXPECT_TRUE(record.finished) << record.error.toStdString();
    ASSERT_FALSE(record.shares.isEmpty());
    EXPECT_DOUBLE_EQ(record.shares.last(), 1.0);
    for (qsizetype i = 0; i < record.shares.size(); ++i) {
        EXPECT_GT(record.shares[i], 0.0);
        // The first share has no predecessor, and equal neighbours are allowed because only a step
        // backwards is wrong.
        if (i > 0) {
            EXPECT_GE(record.shares[i], record.shares[i - 1]);
        }
    }
    EXPECT_EQ(readAllOf(target), body);
}

TEST_F(FileDownloadTest, ReportsMinusOneForEveryChunkWhenNoLengthIsAnnounced)
{
    HandWrittenServer server;
    FileDownload download(QUrl(server.url()), target);
    DownloadRecord record(download);
    download.listen();
    // write() goes through the socket pointer that the server sets when a connection comes in, so
    // the request has to be awaited before anything is written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));

    server.write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\nfirst-");
    // Waiting for a share between the two writes keeps them apart; written back to back they could
    // arrive as one chunk and give a single report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record.shares.isEmpty(); }, RealTimeLimit::of(5'000)));
    server.write("second");
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.shares.size() >= 2; }, RealTimeLimit::of(5'000)));
    // Without a Content-Length the closed connection is what marks the end of the body, so the
    // download can finish only after this.
    server.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.ended(); }, RealTimeLimit::of(5'000)));

    EXPECT_TRUE(record.finished) << record.error.toStdString();
    for (const double share : record.shares)
        EXPECT_EQ(share, -1.0);
    EXPECT_EQ(readAllOf(target), "first-second");
}

TEST_F(FileDownloadTest, AStatusOtherThan200FailsWithTheServersCode)
{
    FakeHttpServer server([](std::shared_ptr<FakeExchange> exchange) {
        exchange->respond(404, { { "Content-Type", "text/html" } }, "<h1>Not Found</h1>");
    });
    const quint16 port = server.listen(0);
    FileDownload download(QUrl(QStringLiteral("http://127.0.0.1:%1/missing.zip").arg(port)), target);
    DownloadRecord record(download);

    download.listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.ended(); }, RealTimeLimit::of(5'000)));

    EXPECT_TRUE(record.failed);
    EXPECT_EQ(record.error, "Failed to download update. Server returned code 404");
    // The 404 answer has a body of its own, and none of it may be counted as progress.
    EXPECT_TRUE(record.shares.isEmpty());
    EXPECT_FALSE(QFile::exists(target)) << "an error page is never written as the download";
}

TEST_F(FileDownloadTest, AServerThatNeverSendsItsHeadersTimesOutAfterThirtySeconds)
{
    HandWrittenServer server;
    FileDownload download(QUrl(server.url()), target);
    DownloadRecord record(download);
    download.listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));
    QTest::qWait(200); // the news that the request went out reaches the download

    // One millisecond short of the limit must leave the download open, and the last one must end
    // it. No wait follows the second advance, so the failure has to be reported during that call.
    clock->advance(FileDownload::headersLimitMs - 1);
    EXPECT_FALSE(record.ended());
    clock->advance(1);

    EXPECT_TRUE(record.failed);
    EXPECT_TRUE(record.error.startsWith("TimeoutException")) << record.error.toStdString();
}

TEST_F(FileDownloadTest, ACancelEndsTheStreamAndKeepsNoPartialFile)
{
    HandWrittenServer server;
    FileDownload download(QUrl(server.url()), target);
    DownloadRecord record(download);
    download.listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));
    server.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(100, 'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record.shares.isEmpty(); }, RealTimeLimit::of(5'000)));
    // 100 of the 1000 announced bytes have arrived: 100 / 1000 = 0.1.
    EXPECT_DOUBLE_EQ(record.shares.last(), 0.1);
    // The partial file has to exist here, or its absence at the end would prove nothing about the
    // cancel.
    ASSERT_TRUE(QFile::exists(target));

    download.cancel();
    // These 900 bytes would complete the announced 1000, so a download that was still listening
    // would report another share or finish.
    server.write(QByteArray(900, 'x'));
    QTest::qWait(100);
    // Moving the clock by the whole headers limit shows that no timer is left to turn the cancel
    // into a timeout.
    clock->advance(FileDownload::headersLimitMs);

    // A cancel is silent: neither finished nor failed is reported.
    EXPECT_FALSE(record.ended());
    EXPECT_EQ(record.shares.size(), 1);
    EXPECT_FALSE(QFile::exists(target));
}
