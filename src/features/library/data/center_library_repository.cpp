/*
 * Reads, adds and deletes the library_books rows of the current centre and sends a book's text to
 * the "process-book" function. Each of these operations resolves the centre first and puts its id
 * into the request, as a filter or as a column of the new row. Extraction blocks, so it runs on a
 * worker and comes back as an Extraction value, which the awaiting coroutine turns into a message
 * or a result. An upload is a strict sequence of user and centre, text, row, function call,
 * because the function needs both the text and the new row's id.
 */
#include "features/library/data/center_library_repository.h"

#include <QCoroFuture>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/providers/center_scope.h"
#include "core/supabase/functions_client.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/library/data/pdf_text_reader.h"
#include "platform/console.h"

namespace {

const QString booksTable = QStringLiteral("library_books");

// What the worker gives back: the text or none, or the reason it could not read the file.
struct Extraction
{
    // None with an empty `failure` means that the file was read but holds only blanks.
    std::optional<QString> text;
    QString failure;
    // Set for TextTooLarge alone, so that the upload can name the limit.
    bool tooLarge = false;
};

// Turns exceptions into plain data, so the awaiting side reads a result in every std::exception
// case. The TextTooLarge handler must stand first: it derives from std::runtime_error, and the
// first handler that matches wins.
Extraction extractOffThread(const QString &pdfPath, qint64 maxTextBytes)
{
    try {
        return { CenterLibraryRepository::_extractTextIsolate(pdfPath, maxTextBytes), {} };
    } catch (const PdfTextReader::TextTooLarge &error) {
        return { std::nullopt, QString::fromStdString(error.what()), true };
    } catch (const std::exception &error) {
        return { std::nullopt, QString::fromStdString(error.what()) };
    }
}

QCoro::Task<Extraction> extractOnAWorker(QString pdfPath, qint64 maxTextBytes)
{
    // QtConcurrent::run keeps its own copies of the arguments, so the worker holds no reference
    // into this coroutine's frame.
    QFuture<Extraction> running = QtConcurrent::run(extractOffThread, pdfPath, maxTextBytes);
    Extraction extraction = co_await running;
    // The console is the UI thread's: the worker only hands back its reason.
    if (!extraction.failure.isEmpty())
        Console::print(QStringLiteral("❌ PDF Extraction Error: ") + extraction.failure);
    co_return extraction;
}

// "5 ميجابايت", "4 كيلوبايت": the limit as the user reads it.
QString sizeText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // From 1 MiB up, three significant digits: 5242880 bytes give "5" and 1572864 give "1.5".
    if (bytes >= mebibyte)
        return QString::number(double(bytes) / mebibyte, 'g', 3) + QStringLiteral(" ميجابايت");
    // Below that, whole kibibytes rounded down but at least 1: 4096 bytes give "4", and 100 bytes
    // give "1" instead of "0".
    return QString::number(std::max<qint64>(1, bytes / 1024)) + QStringLiteral(" كيلوبايت");
}

[[noreturn]] void failFunction(const QString &message)
{
    const MessageException error(message);
    Console::print(QStringLiteral("❌ Edge Function Error: ") + QString::fromStdString(error.what()));
    throw error;
}

} // namespace

CenterLibraryRepository::CenterLibraryRepository(qint64 maxTextBytes)
    : m_maxTextBytes(maxTextBytes)
{
}

QCoro::Task<QList<CenterLibraryBook>> CenterLibraryRepository::getCenterBooks() const
{
    const QString centerId = CenterScope::require();
    PostgrestBuilder read = SupabaseClientManager::client().from(booksTable);
    read.select()
        .eq(QStringLiteral("center_id"), centerId)
        .order(QStringLiteral("created_at"), Qt::DescendingOrder);
    const QJsonArray rows = co_await read.rows();
    QList<CenterLibraryBook> books;
    books.reserve(rows.size());
    for (const QJsonValue &row : rows)
        books.append(CenterLibraryBook::fromJson(row.toObject()));
    co_return books;
}

// The parameters are taken by value because they are read again after suspensions, when a caller's
// own strings may be gone.
QCoro::Task<> CenterLibraryRepository::uploadCenterBook(
    QString title, QString subject, std::optional<QString> academicYear, QString pdfPath) const
{
    const SupabaseClient &client = SupabaseClientManager::client();
    // A copy of the user, taken before the slow extraction: nobody signed in means no file is
    // read, and the row names the user who started the upload even if the session changes
    // meanwhile.
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    if (!user)
        throw MessageException(QStringLiteral("المستخدم غير مسجل الدخول"));
    const QString centerId = CenterScope::require();

    // The text comes first: a file without text, or a failure before the row exists, leaves no
    // row behind that the list would show as processing for good.
    const Extraction extraction = co_await extractOnAWorker(pdfPath, m_maxTextBytes);
    // Must be tested before the text, which is missing in this case too and would lead to the
    // wrong message.
    if (extraction.tooLarge)
        throw MessageException(
            QStringLiteral("نص الكتاب أكبر مما يقبله الخادم في طلب واحد (الحد %1 من النص). "
                           "قسّم الملف إلى أجزاء أصغر وارفع كل جزء كتابًا.")
                .arg(sizeText(m_maxTextBytes)));
    const std::optional<QString> &text = extraction.text;
    // Covers blanks and a failed read alike; the reason for a failed read is in the console line.
    if (!text || text->trimmed().isEmpty())
        throw MessageException(
            QStringLiteral("فشل في استخراج النص من الملف. ربما هو عبارة عن صور فقط وليس نصوص."));

    PostgrestBuilder insert = client.from(booksTable);
    // A missing year is sent as an explicit null. The select after the insert asks for the new
    // row's id back, which the function call needs.
    insert
        .insert(QJsonObject {
            { QStringLiteral("title"), title },
            { QStringLiteral("subject"), subject },
            { QStringLiteral("academic_year"),
                academicYear ? QJsonValue(*academicYear) : QJsonValue(QJsonValue::Null) },
            { QStringLiteral("uploaded_by"), user->id },
            { QStringLiteral("center_id"), centerId },
        })
        .select(QStringLiteral("id"));
    const QJsonObject row = co_await insert.single();
    const QString bookId = row.value(QStringLiteral("id")).toString();

    // The row above was written without the text: it travels in this request, tied to the row by
    // `book_id`.
    const QJsonObject body { { QStringLiteral("book_id"), bookId }, { QStringLiteral("raw_text"), *text } };
    FunctionResponse response;
    try {
        auto call = client.functions().invoke(QStringLiteral("process-book"), body);
        response = co_await std::move(call);
    } catch (...) {
        // Keeps the exception with its own type, so the caller can still tell a backend failure
        // from a MessageException after the logging.
        const std::exception_ptr error = std::current_exception();
        Console::print(QStringLiteral("❌ Edge Function Error: ") + errorText(error));
        std::rethrow_exception(error);
    }
    // A reply that raised nothing still fails on any other status, a 202 or 204 included.
    if (response.status != 200)
        failFunction(QStringLiteral("فشل الذكاء في معالجة الكتاب (HTTP %1)").arg(response.status));
}

QCoro::Task<> CenterLibraryRepository::deleteBook(QString bookId) const
{
    const QString centerId = CenterScope::require();
    PostgrestBuilder remove = SupabaseClientManager::client().from(booksTable);
    // Both filters must match, so the id of another centre's book selects no row.
    remove.deleteRows().eq(QStringLiteral("id"), bookId).eq(QStringLiteral("center_id"), centerId);
    co_await remove.execute();
}

QCoro::Task<std::optional<QString>> CenterLibraryRepository::extractTextFromPdf(QString pdfPath) const
{
    // Drops `failure` and `tooLarge`: unlike the upload, the caller gets the same empty answer for
    // each cause.
    const Extraction extraction = co_await extractOnAWorker(std::move(pdfPath), m_maxTextBytes);
    co_return extraction.text;
}

std::optional<QString> CenterLibraryRepository::_extractTextIsolate(
    const QString &pdfPath, qint64 maxTextBytes)
{
    PdfTextReader::Limits limits;
    // Time and address space keep the defaults of Limits.
    limits.textBytes = maxTextBytes;
    const QString text = PdfTextReader::text(pdfPath, limits);
    // Trimmed for the test only; the text itself is returned as read. Three pages of images give
    // just the two line breaks between them, which count as no text.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}
