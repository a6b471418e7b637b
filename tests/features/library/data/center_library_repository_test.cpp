/*
 * Runs the library's extraction, upload, list and delete against a fake backend, some through the
 * repository and some through the provider. An upload goes from the PDF's text to a row in
 * library_books and then to the process-book function; the tests follow it by the recorded
 * requests, the rows left in the fake table and the captured console. A refused repository call
 * throws, while the provider answers false or keeps an error text. Each test starts signed in with
 * an empty request log, so its counts cover its own actions.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/providers/saved_identity_keys.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/library/bloc/center_library_provider.h"
#include "features/library/data/center_library_repository.h"
#include "features/library/library_fixture.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

namespace {

using namespace LibraryFixture;

// The provider's status for a file that gave no text, prefix included. A file that cannot be
// parsed ends in the same words, so only the console tells the two apart.
const QString imageOnlyMessage
    = QStringLiteral("فشل: فشل في استخراج النص من الملف. ربما هو عبارة عن صور فقط وليس نصوص.");

// The real client against the fake backend, signed in as a teacher of centre "c1", with the
// library's table and function, and the console captured.
class LibraryDataTest : public ::testing::Test, protected LibraryTeacherSession
{
public:
    QString fixture(const QString &name) const { return TestEnvironment::tempPath() + "/" + name; }

    // The requests that changed the books table or tried to. Reads are left out because the
    // provider reloads its list over the same route after an upload.
    QList<FakeRequest> writes() const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : fake.requestsTo({}, "/rest/v1/library_books")) {
            if (request.method != "GET")
                found.append(request);
        }
        return found;
    }

    // The session base is built first and destroyed last, so the backend and the signed-in user
    // exist for the repository's whole life.
    CenterLibraryRepository repository;
};

TEST_F(LibraryDataTest, ExtractionGivesTheTextOfATextPdfAndNoneOtherwise)
{
    struct Case
    {
        const char *name;
        QString path;
        bool hasText;
        // Having no text and failing to read are separate outcomes: a scan gives none quietly,
        // while a fake or absent file gives none and also logs an error.
        bool reportsError;
    };
    const QList<Case> cases {
        { "text pdf", writeTextPdf(fixture("notes.pdf"), "Organic chemistry notes", 3), true, false },
        { "image-only pdf", writeImageOnlyPdf(fixture("scan.pdf")), false, false },
        { "text file named .pdf", writeTextFileNamedPdf(fixture("fake.pdf")), false, true },
        { "missing file", fixture("absent.pdf"), false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the error logged for the fake PDF would still be there for the missing
        // file and satisfy its check.
        console.clear();
        const std::optional<QString> text = await(repository.extractTextFromPdf(c.path));
        EXPECT_EQ(text.has_value(), c.hasText);
        if (c.hasText) {
            // Each page has 20 lines, so the first line of page 1 and the last of page 3 show that
            // neither end was lost.
            EXPECT_TRUE(text->contains("Organic chemistry notes - page 1 line 1"));
            EXPECT_TRUE(text->contains("page 3 line 20"));
        }
        EXPECT_EQ(!console.linesStartingWith("❌ PDF Extraction Error: ").isEmpty(), c.reportsError)
            << qPrintable(console.lines().join('\n'));
    }
}

// The timer lives on the test's own thread and can fire only while that thread's event loop runs,
// so its ticks during the wait show whether parsing holds the thread. 300 pages of 20 lines make
// the work long enough to measure.
TEST_F(LibraryDataTest, TheUiThreadKeepsTurningWhileALargePdfIsParsed)
{
    const QString path = writeTextPdf(fixture("large.pdf"), "Physics revision", 300);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(16);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // restart() gives the milliseconds since the previous tick and begins the next gap in one
        // step. It is first started just before the timer, so the wait for the first tick counts
        // as a gap too.
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
    });
    QElapsedTimer extraction;
    extraction.start();
    sinceTick.start();
    timer.start();
    const std::optional<QString> text = await(repository.extractTextFromPdf(path), RealTimeLimit::of(60'000));
    const qint64 elapsed = extraction.elapsed();
    timer.stop();
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains("page 300 line 20"));
    // Parsed on the UI thread, the timer would not fire at all until the text was there.
    EXPECT_GE(ticks, 3) << "extraction took " << elapsed << " ms";
    // The bound scales with the extraction: 2000 ms allows gaps below 1000 ms, while 20 ms would
    // give 10 and is raised to 16, the timer's own interval.
    EXPECT_LT(longestGap, std::max<qint64>(elapsed / 2, 16)) << "extraction took " << elapsed << " ms";
}

TEST_F(LibraryDataTest, UploadWritesTheRowThenHandsTheTextToProcessBook)
{
    await(repository.uploadCenterBook("Notes", "كيمياء", std::nullopt, writeTextPdf(fixture("notes.pdf"))));

    // The one write is the insert. The fake function marks the book processed straight in its
    // table, not over HTTP, so that change adds no request here.
    const QList<FakeRequest> inserts = writes();
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts[0].method, "POST");
    // The REST interface takes a row either as an object or inside an array, so both shapes are
    // accepted.
    const QJsonObject sent = inserts[0].json().isArray() ? inserts[0].json().toArray().first().toObject()
                                                         : inserts[0].json().toObject();
    // QJsonObject keeps its keys sorted, hence the alphabetical list. The exact match also shows
    // that id, created_at and is_processed are left to the backend.
    EXPECT_EQ(sent.keys(), (QStringList { "academic_year", "center_id", "subject", "title", "uploaded_by" }));
    EXPECT_EQ(sent.value("title"), "Notes");
    EXPECT_EQ(sent.value("subject"), "كيمياء");
    // A missing key would read as undefined, for which isNull() is false, so the year must be sent
    // as an explicit null.
    EXPECT_TRUE(sent.value("academic_year").isNull());
    EXPECT_EQ(sent.value("uploaded_by"), userId);
    EXPECT_EQ(sent.value("center_id"), "c1");

    const QJsonArray rows = fake.table("library_books").rows();
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(processBook->calls.size(), 1);
    // The id was not among the sent keys, so the client has to take it from the backend after the
    // insert and before it calls the function.
    EXPECT_EQ(processBook->calls[0].value("book_id"), rows[0].toObject().value("id"));
    EXPECT_TRUE(processBook->calls[0]
                    .value("raw_text")
                    .toString()
                    .contains("Organic chemistry notes - page 1 line 1"));
    const FakeRequest call = fake.requestsTo("POST", "/functions/v1/process-book").first();
    EXPECT_EQ(call.userId, userId);
}

TEST_F(LibraryDataTest, UploadOfAFileWithoutTextOrWithoutAUserWritesNothing)
{
    struct Case
    {
        const char *name;
        QString path;
        bool signedIn;
        QString status;
    };
    // Signing out is not undone within the loop, so that case has to stay last. Its PDF has text,
    // which leaves the missing user as the only cause of failure.
    const QList<Case> cases {
        { "image-only pdf", writeImageOnlyPdf(fixture("scan.pdf")), true, imageOnlyMessage },
        { "text file named .pdf", writeTextFileNamedPdf(fixture("fake.pdf")), true, imageOnlyMessage },
        { "nobody signed in", writeTextPdf(fixture("notes.pdf")), false, "فشل: المستخدم غير مسجل الدخول" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.signedIn)
            await(SupabaseClientManager::auth().signOut());
        CenterLibraryProvider provider;
        EXPECT_FALSE(await(provider.uploadBook("Notes", "كيمياء", "2026", c.path)));
        EXPECT_EQ(provider.uploadStatus(), c.status);
        EXPECT_FALSE(provider.isUploading());
        // Looking at requests as well as rows catches a write that was sent but rejected, which
        // the table's count alone would miss.
        EXPECT_TRUE(writes().isEmpty());
        EXPECT_TRUE(processBook->calls.isEmpty());
        EXPECT_EQ(fake.table("library_books").count(), 0);
    }
}

TEST_F(LibraryDataTest, ABookWhoseTextIsAboveTheLimitIsRefusedBeforeAnythingIsSent)
{
    // About 8,000 bytes of text against a limit of 4 KiB.
    const CenterLibraryRepository bounded(4096);
    // Ten pages of 20 lines, each about 40 bytes, go well over; the one-page book further down
    // comes to about 800 bytes and fits.
    const QString large = writeTextPdf(fixture("large-notes.pdf"), "Organic chemistry notes", 10);
    try {
        await(bounded.uploadCenterBook("Notes", "كيمياء", std::nullopt, large));
        ADD_FAILURE() << "a book above the limit was uploaded";
    } catch (const MessageException &refused) {
        // The number in the message is the constructor's limit in kilobytes, 4096 / 1024 = 4, so
        // another limit above needs another text here.
        EXPECT_EQ(refused.message(),
            "نص الكتاب أكبر مما يقبله الخادم في طلب واحد (الحد 4 كيلوبايت من النص). قسّم الملف إلى أجزاء "
            "أصغر وارفع كل جزء كتابًا.");
    }
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_TRUE(processBook->calls.isEmpty());
    // The refusal is logged under the same prefix as a reading failure, although its message
    // differs.
    EXPECT_EQ(console.linesStartingWith("❌ PDF Extraction Error: ").size(), 1)
        << qPrintable(console.lines().join('\n'));

    // A book within the limit goes as before.
    await(bounded.uploadCenterBook("Short", "كيمياء", std::nullopt, writeTextPdf(fixture("short.pdf"))));
    ASSERT_EQ(processBook->calls.size(), 1);
    // Measured in UTF-8 bytes, not in QString's 16-bit units: an Arabic letter is one unit but two
    // bytes, so the string's own size() would understate such a book.
    EXPECT_LE(processBook->calls[0].value("raw_text").toString().toUtf8().size(), 4096);
}

TEST_F(LibraryDataTest, ProviderUploadEndsInItsStatusAndReloadsTheList)
{
    CenterLibraryProvider provider;
    QStringList statuses;
    QObject::connect(&provider, &CenterLibraryProvider::changed, [&] {
        // The signal may fire repeatedly with the same status, so only a new value is recorded.
        // The list then gives the order of states, not the number of signals.
        if (statuses.isEmpty() || statuses.last() != provider.uploadStatus())
            statuses.append(provider.uploadStatus());
    });
    EXPECT_TRUE(
        await(provider.uploadBook("Notes", "كيمياء", "الصف الثالث", writeTextPdf(fixture("notes.pdf")))));
    EXPECT_EQ(statuses,
        (QStringList { CenterLibraryProvider::uploadingStatus, CenterLibraryProvider::uploadedStatus }));
    EXPECT_FALSE(provider.isUploading());
    // The test never calls fetchBooks, so the book is here only because uploadBook reloaded the
    // list.
    ASSERT_EQ(provider.books().size(), 1);
    EXPECT_EQ(provider.books()[0].title, "Notes");
    EXPECT_EQ(provider.books()[0].academicYear, QString("الصف الثالث"));
    // The row starts unprocessed and the fake marks it when the function answers 200, so true also
    // shows that the reload came after processing.
    EXPECT_TRUE(provider.books()[0].isProcessed);
}

// The status has to be exactly 200: 202 is a success in HTTP terms, yet the upload fails on it.
// The row has been inserted by then and is not taken back.
TEST_F(LibraryDataTest, FunctionStatusesOtherThan200FailAndKeepTheRowUnprocessed)
{
    struct Case
    {
        int status;
        QString statusText;
    };
    const QList<Case> cases {
        { 500, "فشل: " },
        { 202, "فشل: فشل الذكاء في معالجة الكتاب (HTTP 202)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // The failed upload of the previous case leaves its row behind; without clearing, the
        // second case would find two.
        fake.table("library_books").clear();
        console.clear();
        // The registered function reads this shared value when it is called, so it need not be
        // registered again.
        processBook->status = c.status;
        CenterLibraryProvider provider;
        EXPECT_FALSE(
            await(provider.uploadBook("Notes", "كيمياء", std::nullopt, writeTextPdf(fixture("notes.pdf")))));
        EXPECT_TRUE(provider.uploadStatus().startsWith(c.statusText)) << qPrintable(provider.uploadStatus());
        EXPECT_EQ(console.linesStartingWith("❌ Edge Function Error: ").size(), 1)
            << qPrintable(console.lines().join('\n'));
        const QJsonArray rows = fake.table("library_books").rows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].toObject().value("is_processed"), false);
    }
}

TEST_F(LibraryDataTest, AFailedReloadAfterAGoodUploadStillAnswersTrue)
{
    CenterLibraryProvider provider;
    // Only GET fails: the insert is a POST to the same path and goes through, so the reload is
    // what breaks.
    fake.failRoute("GET", "/rest/v1/library_books", 500);
    EXPECT_TRUE(
        await(provider.uploadBook("Notes", "كيمياء", std::nullopt, writeTextPdf(fixture("notes.pdf")))));
    EXPECT_EQ(provider.uploadStatus(), CenterLibraryProvider::uploadedStatus);
    ASSERT_TRUE(provider.error().has_value());
    EXPECT_FALSE(provider.error()->isEmpty());
    EXPECT_FALSE(provider.isLoading());
}

TEST_F(LibraryDataTest, ListReadsNewestFirstAndCountsOnlyTheBooleanTrueAsProcessed)
{
    FakeTable &books = fake.table("library_books");
    books.insert(bookRow("b1", "Old", "c1", "2026-01-01T08:00:00Z", true, "2026"));
    books.insert(bookRow("b2", "Null flag", "c1", "2026-02-01T08:00:00Z", QJsonValue::Null));
    books.insert(bookRow("b3", "Text flag", "c1", "2026-03-01T08:00:00Z", "true"));
    // This is the newest row of all, so it would come first if the read were not filtered by
    // centre.
    books.insert(bookRow("x1", "Other centre", "c2", "2026-04-01T08:00:00Z"));

    const QList<CenterLibraryBook> read = await(repository.getCenterBooks());
    ASSERT_EQ(read.size(), 3);
    // The rows went in oldest first, so this order comes from created_at and not from insertion.
    EXPECT_EQ(read[0].id, "b3");
    EXPECT_EQ(read[1].id, "b2");
    EXPECT_EQ(read[2].id, "b1");
    EXPECT_FALSE(read[0].isProcessed);
    EXPECT_FALSE(read[1].isProcessed);
    EXPECT_TRUE(read[2].isProcessed);
    EXPECT_EQ(read[2].academicYear, QString("2026"));
    EXPECT_FALSE(read[1].academicYear.has_value());
}

TEST_F(LibraryDataTest, EveryOperationWorksOnTheCentreChosenOnThisMachineAndNoneRunsWithoutACentre)
{
    FakeTable &books = fake.table("library_books");
    books.insert(bookRow("b1", "Notes", "c1", "2026-01-01T08:00:00Z"));
    books.insert(bookRow("x1", "Other centre", "c2", "2026-02-01T08:00:00Z"));
    // The choice made on this machine outranks the centre in the user's metadata ("c1").
    KeyValueStore::instance().setString(SavedIdentityKeys::selectedCenterId, "c2");

    const QList<CenterLibraryBook> read = await(repository.getCenterBooks());
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].id, "x1");
    await(repository.uploadCenterBook("Notes", "كيمياء", std::nullopt, writeTextPdf(fixture("chosen.pdf"))));
    // Checked before the delete, which writes() would count as well.
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes()[0].json().toObject().value("center_id"), "c2") << qPrintable(writes()[0].body);
    await(repository.deleteBook("x1"));
    const QList<FakeRequest> deletes = fake.requestsTo("DELETE", "/rest/v1/library_books");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].param("center_id"), "eq.c2");

    // Signed in as someone whose metadata names no centre, with nothing chosen here.
    KeyValueStore::instance().remove(SavedIdentityKeys::selectedCenterId);
    fake.createUser("visitor@center.test", "secret1", QJsonObject {});
    await(SupabaseClientManager::auth().signInWithPassword("visitor@center.test", "secret1"));
    // Drops the requests of the successful half, so the empty list expected below speaks only for
    // the three refused operations.
    fake.clearRequests();
    // The operations run while this array is filled, in the order listed; the loop only compares
    // the exceptions kept.
    const struct
    {
        const char *name;
        std::exception_ptr failure;
    } cases[] = {
        { "list", failureOf(repository.getCenterBooks()) },
        { "upload",
            failureOf(repository.uploadCenterBook(
                "Notes", "كيمياء", std::nullopt, writeTextPdf(fixture("nowhere.pdf")))) },
        { "delete", failureOf(repository.deleteBook("b1")) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText(c.failure), "Center ID not found");
    }
    EXPECT_TRUE(fake.requestsTo({}, "/rest/v1/library_books").isEmpty());
    EXPECT_EQ(processBook->calls.size(), 1);
    // Two rows at the start, plus one uploaded, minus x1 deleted, gives two: the refused calls
    // changed nothing.
    EXPECT_EQ(books.count(), 2);
}

TEST_F(LibraryDataTest, ARowWithoutTitleFailsTheReadAndKeepsTheOldList)
{
    FakeTable &books = fake.table("library_books");
    books.insert(bookRow("b1", "Notes", "c1", "2026-01-01T08:00:00Z"));
    CenterLibraryProvider provider;
    await(provider.fetchBooks());
    ASSERT_EQ(provider.books().size(), 1);

    QJsonObject broken = bookRow("b2", "x", "c1", "2026-02-01T08:00:00Z");
    broken.remove("title");
    books.insert(broken);
    // fetchBooks does not throw here but leaves the cause in error(). One bad row fails the whole
    // read instead of being skipped.
    await(provider.fetchBooks());
    ASSERT_TRUE(provider.error().has_value());
    EXPECT_TRUE(provider.error()->contains("title")) << qPrintable(*provider.error());
    EXPECT_EQ(provider.books().size(), 1);
}

TEST_F(LibraryDataTest, DeleteIsFilteredOnTheCentreAndARefusalKeepsTheBook)
{
    FakeTable &books = fake.table("library_books");
    books.insert(bookRow("b1", "Notes", "c1", "2026-01-01T08:00:00Z"));
    books.insert(bookRow("b2", "More", "c1", "2026-02-01T08:00:00Z"));
    CenterLibraryProvider provider;
    await(provider.fetchBooks());

    // The last argument makes the route fail once, which is why the same delete succeeds further
    // down.
    fake.failRoute("DELETE", "/rest/v1/library_books", 403, {}, 1);
    await(provider.deleteBook("b1"));
    EXPECT_EQ(provider.books().size(), 2);
    EXPECT_EQ(console.linesStartingWith("Failed to delete book: ").size(), 1);

    fake.clearRequests();
    await(provider.deleteBook("b1"));
    const QList<FakeRequest> deletes = fake.requestsTo("DELETE", "/rest/v1/library_books");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].param("id"), "eq.b1");
    // The centre is sent beside the id, so a book of another centre would not match even if its id
    // were given.
    EXPECT_EQ(deletes[0].param("center_id"), "eq.c1");
    ASSERT_EQ(provider.books().size(), 1);
    EXPECT_EQ(provider.books()[0].id, "b2");
    EXPECT_EQ(books.count(), 1);
}

} // namespace
