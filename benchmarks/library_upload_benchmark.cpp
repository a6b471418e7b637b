// The memory a book's upload costs the program, against the in-process fake backend on this
// machine: a book of 20,000 pages (far more text than one request may carry) and a book just
// within the limit, each uploaded once. Prints the rise of the process's resident high-water mark
// during each upload, beside the text sent, and fails when a refused book was sent or read whole,
// or when the upload of the book within the limit takes more than a small multiple of its text.
//
// On the shared 8-core build machine, December 2026, under other builds: the 20,000-page book
// (21.8 MiB of PDF, some 16 MiB of text) refused in 22 s with the resident peak 0.7 MiB higher;
// 5,898 pages (4.9 MiB of text) sent in 9.3 s with the peak 79.7 MiB higher, 16.3 times the text,
// the fake backend's copies included. Before the bound, the 20,000-page book was read whole and
// sent as one request of 80 MB.
//
// Built with the test support (the fake backend, the test environment); run by hand:
//   QT_QPA_PLATFORM=offscreen ./build/benchmarks/library_upload_benchmark

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/error/message_exception.h"
#include "features/library/data/center_library_repository.h"
#include "features/library/library_fixture.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

namespace {

using namespace LibraryFixture;

constexpr qint64 kMiB = 1024 * 1024;
// Twenty lines of about 40 characters a page: some 800 bytes of text.
constexpr int kBytesPerPage = 800;

// The process's resident high-water mark in bytes (VmHWM), after setting it back to what is
// resident now, so that each measure starts afresh.
qint64 residentPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

void resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

class LibraryUploadBenchmark : public ::testing::Test, protected LibraryTeacherSession
{
protected:
    struct Upload
    {
        QString failure;
        qint64 peakRise = 0;
        qint64 ms = 0;
    };

    Upload upload(const QString &pdf)
    {
        CenterLibraryRepository repository;
        Upload measured;
        resetResidentPeak();
        const qint64 before = residentPeak();
        QElapsedTimer timer;
        timer.start();
        try {
            await(repository.uploadCenterBook("Notes", "كيمياء", std::nullopt, pdf), 600'000);
        } catch (const MessageException &refused) {
            measured.failure = refused.message();
        }
        measured.ms = timer.elapsed();
        measured.peakRise = residentPeak() - before;
        return measured;
    }
};

} // namespace

TEST_F(LibraryUploadBenchmark, ABookAboveTheLimitAndOneWithinIt)
{
    const qint64 limit = CenterLibraryRepository::maxBookTextBytes;
    const QString huge
        = writeTextPdf(TestEnvironment::tempPath() + "/huge.pdf", "Organic chemistry notes", 20'000);
    const int withinPages = int(limit * 9 / 10 / kBytesPerPage);
    const QString within
        = writeTextPdf(TestEnvironment::tempPath() + "/within.pdf", "Organic chemistry notes", withinPages);

    const Upload refused = upload(huge);
    std::printf("20,000 pages (%.1f MiB PDF): %s in %lld ms; resident peak rose %.1f MiB (limit %.1f MiB)\n",
        double(QFile(huge).size()) / kMiB, refused.failure.isEmpty() ? "sent" : "refused", refused.ms,
        double(refused.peakRise) / kMiB, double(limit) / kMiB);
    EXPECT_FALSE(refused.failure.isEmpty());
    EXPECT_TRUE(processBook->calls.isEmpty());
    EXPECT_EQ(fake.table("library_books").count(), 0);
    // The reader stops at the limit: the program never holds the whole text.
    EXPECT_LT(refused.peakRise, 4 * limit);

    const Upload sent = upload(within);
    ASSERT_EQ(processBook->calls.size(), 1);
    const qint64 textBytes = processBook->calls[0].value("raw_text").toString().toUtf8().size();
    std::printf(
        "%d pages: %s in %lld ms; text sent %.1f MiB; resident peak rose %.1f MiB (%.1f times the text)\n",
        withinPages, sent.failure.isEmpty() ? "sent" : qPrintable(sent.failure), sent.ms,
        double(textBytes) / kMiB, double(sent.peakRise) / kMiB, double(sent.peakRise) / double(textBytes));
    EXPECT_TRUE(sent.failure.isEmpty()) << qPrintable(sent.failure);
    // The text read, its UTF-16 form and the request's body are the program's; about half of the
    // rise is the in-process fake backend's (the body received, its parsed form, its request log).
    EXPECT_LT(sent.peakRise, 24 * textBytes);
}
