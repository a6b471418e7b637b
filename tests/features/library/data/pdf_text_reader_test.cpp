/*
 * Checks that a PDF the reader process cannot turn into text ends as an exception in the caller,
 * which then goes on working. The first tests call PdfTextReader directly with sound, fake and cut
 * files and with limits on time, text size and memory. Faults are requested through an environment
 * variable, so a fault object must be alive while the reader runs and gone before the next good
 * read. The last test sends such failures through the provider's upload and then uploads a sound
 * book.
 */
#include "features/library/data/pdf_text_reader.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/library/bloc/center_library_provider.h"
#include "features/library/data/center_library_repository.h"
#include "features/library/library_fixture.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/test_environment.h"

namespace {

using namespace LibraryFixture;
using namespace std::chrono_literals;

// Makes the reader process act out a fault (crash, hang, oversize) while alive.
class ReaderFault final
{
public:
    // The variable is set in this process and passed on to processes started later, so the object
    // has to exist before the read begins.
    explicit ReaderFault(const char *fault) { qputenv("KESTROVA_PDF_TEXT_TEST_FAULT", fault); }
    // A failed ASSERT returns from the test and so runs this too, which keeps the fault out of the
    // next test.
    ~ReaderFault() { qunsetenv("KESTROVA_PDF_TEXT_TEST_FAULT"); }
    // A copy's destructor would unset the variable while the original still needs it.
    ReaderFault(const ReaderFault &) = delete;
    ReaderFault &operator=(const ReaderFault &) = delete;
};

QString pdfPath(const QString &name)
{
    return TestEnvironment::tempPath() + "/" + name;
}

// The first half of a real PDF of three pages, as a download cut short leaves it: its pages are
// cut off and its cross-reference table and trailer are missing.
QString writeTruncatedPdf(const QString &path)
{
    // The whole file gets its own name beside the target, such as reader-cut.pdf.whole.pdf, so
    // reading it and writing the half never touch the same file.
    const QString whole = writeTextPdf(path + ".whole.pdf", "Truncated notes", 3);
    QFile source(whole);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    QFile cut(path);
    cut.open(QIODevice::WriteOnly);
    // The file closes as cut goes out of scope, so the half is on disk before a reader opens the
    // returned path.
    cut.write(bytes.left(bytes.size() / 2));
    return path;
}

// The reason the reader gives, or none when it gave text.
std::optional<QString> refusalOf(const QString &path, const PdfTextReader::Limits &limits = {})
{
    // Only runtime errors count as a reason; an exception of another kind leaves the function and
    // fails the test.
    try {
        PdfTextReader::text(path, limits);
        return std::nullopt;
    } catch (const std::runtime_error &error) {
        return QString::fromUtf8(error.what());
    }
}

} // namespace

TEST(PdfTextReader, GivesTheTextOfARealPdfPageByPage)
{
    const QString text = PdfTextReader::text(writeTextPdf(pdfPath("reader-notes.pdf"), "Algebra notes", 2));
    EXPECT_TRUE(text.contains("Algebra notes - page 1 line 1"));
    EXPECT_TRUE(text.contains("Algebra notes - page 2 line 20"));
    EXPECT_LT(text.indexOf("page 1 line 20"), text.indexOf("page 2 line 1"));
}

TEST(PdfTextReader, ABrokenFileOrAFailingReaderIsARefusalWithItsReasonAndTheNextBookIsRead)
{
    const QString good = writeTextPdf(pdfPath("reader-good.pdf"), "Geometry notes");
    struct Case
    {
        const char *name;
        QString path;
        const char *fault;
        PdfTextReader::Limits limits;
        QString reason;
    };
    // Only the hang case gets this short limit, since it has to run out. The others keep the
    // default, so a slow start is not taken for a hang.
    PdfTextReader::Limits short_;
    short_.time = 1500ms;
    // The crash and hang cases read the good file, so the fault alone can cause the refusal.
    const QList<Case> cases {
        { "not a pdf", writeTextFileNamedPdf(pdfPath("reader-fake.pdf")), "", {},
            "is not a readable PDF document" },
        { "truncated pdf", writeTruncatedPdf(pdfPath("reader-cut.pdf")), "", {},
            "is not a readable PDF document" },
        { "missing file", pdfPath("reader-absent.pdf"), "", {}, "cannot open" },
        { "reader crashes", good, "crash", {}, "the PDF reader stopped on" },
        { "reader hangs", good, "hang", short_, "the PDF reader gave no answer" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer elapsed;
        elapsed.start();
        std::optional<QString> reason;
        {
            // The inner block ends the fault before the good book is read below; reason is
            // declared outside so that it outlives the block.
            ReaderFault fault(c.fault);
            reason = refusalOf(c.path, c.limits);
        }
        ASSERT_TRUE(reason.has_value());
        EXPECT_TRUE(reason->contains(c.reason)) << qPrintable(*reason);
        // A hung reader is given up at its time limit, not waited for.
        EXPECT_LT(elapsed.elapsed(), 30'000);
        // This process goes on, and the next book is read.
        EXPECT_TRUE(PdfTextReader::text(good).contains("Geometry notes - page 1 line 1"));
    }
}

TEST(PdfTextReader, ATextAboveItsLimitIsRefusedAsTooLargeAndOneWithinIsGivenWhole)
{
    // Three pages of twenty lines: about 2,400 bytes of text.
    const QString notes = writeTextPdf(pdfPath("reader-bound.pdf"), "Biology notes", 3);
    PdfTextReader::Limits tight;
    tight.textBytes = 1000;
    // Too much text has an exception type of its own, so a caller can tell it from an unreadable
    // file without comparing messages.
    EXPECT_THROW(PdfTextReader::text(notes, tight), PdfTextReader::TextTooLarge);

    PdfTextReader::Limits roomy;
    roomy.textBytes = 100'000;
    const QString text = PdfTextReader::text(notes, roomy);
    EXPECT_TRUE(text.contains("Biology notes - page 3 line 20"));
    EXPECT_LE(text.toUtf8().size(), roomy.textBytes);
}

TEST(PdfTextReader, AReaderThatOutgrowsItsMemoryLimitIsStopped)
{
    // A default of 0 means that no limit is set; the large block could then be granted and there
    // would be no refusal to check.
    if (PdfTextReader::Limits {}.memoryBytes == 0)
        GTEST_SKIP() << "this build sets the reader no memory limit";
    PdfTextReader::Limits limits;
    // 512 shifted left by 20 bits is 512 MiB, or 536,870,912 bytes. The book has a single page, so
    // the fault's block is what goes over.
    limits.memoryBytes = qint64(512) << 20;
    // The fault asks for one block as large as the limit: granted only to a reader without one.
    ReaderFault fault("oversize");
    const std::optional<QString> reason = refusalOf(writeTextPdf(pdfPath("reader-big.pdf")), limits);
    ASSERT_TRUE(reason.has_value());
    EXPECT_TRUE(reason->contains("the PDF reader stopped on")) << qPrintable(*reason);
}

namespace {

// The real client against the fake backend, signed in as a teacher of centre "c1".
class LibraryBrokenBookTest : public ::testing::Test, protected LibraryTeacherSession
{
public:
    LibraryBrokenBookTest()
        : LibraryTeacherSession(QStringLiteral("reader@center.test"))
    {
    }
};

} // namespace

TEST_F(LibraryBrokenBookTest,
    ABookTheReaderCannotReadFailsTheUploadWithTheExtractionMessageAndTheNextUploadWorks)
{
    // The status is the same for each case; the reader's own reason goes to the console, where the
    // loop looks for it.
    const QString refusedStatus
        = QStringLiteral("فشل: فشل في استخراج النص من الملف. ربما هو عبارة عن صور فقط وليس نصوص.");
    const struct
    {
        const char *name;
        QString path;
        const char *fault;
        QString reason;
    } cases[] = {
        { "not a pdf", writeTextFileNamedPdf(pdfPath("upload-fake.pdf")), "",
            "is not a readable PDF document" },
        { "truncated pdf", writeTruncatedPdf(pdfPath("upload-cut.pdf")), "",
            "is not a readable PDF document" },
        { "reader crashes", writeTextPdf(pdfPath("upload-crash.pdf")), "crash", "the PDF reader stopped on" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly one error line is expected per case, so those of the case before have to go.
        console.clear();
        CenterLibraryProvider provider;
        {
            // The reader runs during the upload, so the fault must last until await returns.
            ReaderFault fault(c.fault);
            EXPECT_FALSE(await(
                provider.uploadBook("Notes", "كيمياء", std::nullopt, c.path), RealTimeLimit::of(60'000)));
        }
        EXPECT_EQ(provider.uploadStatus(), refusedStatus);
        EXPECT_FALSE(provider.isUploading());
        EXPECT_EQ(fake.table("library_books").count(), 0);
        // The calls are not cleared between cases, so an empty list here covers the earlier ones
        // as well.
        EXPECT_TRUE(processBook->calls.isEmpty());
        const QStringList reported = console.linesStartingWith("❌ PDF Extraction Error: ");
        ASSERT_EQ(reported.size(), 1) << qPrintable(console.lines().join('\n'));
        EXPECT_TRUE(reported[0].contains(c.reason)) << qPrintable(reported[0]);
    }

    // This upload uses the same session and process as the failures above, now without a fault.
    CenterLibraryProvider provider;
    EXPECT_TRUE(
        await(provider.uploadBook("Notes", "كيمياء", std::nullopt, writeTextPdf(pdfPath("upload-good.pdf"))),
            RealTimeLimit::of(60'000)));
    // The text is written out instead of taken from the provider's constant, so a change of
    // wording shows up here.
    EXPECT_EQ(provider.uploadStatus(), "تم الرفع والمعالجة بنجاح!");
    // The refused books never reached the function, so the only call is this book's.
    ASSERT_EQ(processBook->calls.size(), 1);
    EXPECT_TRUE(processBook->calls[0]
                    .value("raw_text")
                    .toString()
                    .contains("Organic chemistry notes - page 1 line 1"));
}
