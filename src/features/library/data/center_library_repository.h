#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "features/library/data/center_library_book.h"

// The current centre's library (CenterScope) on the backend: the books' rows in library_books and
// the server function "process-book", which takes a book's text. Online only; holds no state. The
// failures it raises itself are MessageExceptions; the backend's pass unchanged. Without a centre
// every operation fails with NoCenterException ("Center ID not found") before any request.
class CenterLibraryRepository final
{
public:
    // The most text a book may have, in UTF-8 bytes: the whole text goes to "process-book" in one
    // request, and the backend takes requests of a few megabytes. A book with more is refused
    // before anything is written or sent, and is never held whole in memory.
    static constexpr qint64 maxBookTextBytes = qint64(5) * 1024 * 1024;

    explicit CenterLibraryRepository(qint64 maxTextBytes = maxBookTextBytes);

    // The centre's books, the newest first. A row that cannot be read fails the whole read.
    QCoro::Task<QList<CenterLibraryBook>> getCenterBooks() const;
    // Extracts the PDF's text first and writes the book's row only once there is text, then hands
    // the text to "process-book"; only its status 200 counts. A failure of the function leaves the
    // row in place, still unprocessed. A text above the limit fails with a message naming it
    // before the row is written.
    QCoro::Task<> uploadCenterBook(
        QString title, QString subject, std::optional<QString> academicYear, QString pdfPath) const;
    // Deletes the book's row of this centre.
    QCoro::Task<> deleteBook(QString bookId) const;
    // The PDF's plain text, read by the PDF reader process, waited for on a worker thread; none
    // when the file has no text or more than the limit, cannot be read as a PDF or makes the
    // reader crash or outlast its time (the reason goes to the console).
    QCoro::Task<std::optional<QString>> extractTextFromPdf(QString pdfPath) const;

    // The worker's part: has the PDF reader process read the file at `pdfPath` and gives its
    // text, none when it holds only blanks. Throws std::runtime_error with the reason when the
    // file is missing or is not a readable PDF, or the reader fails. Touches nothing shared, so it
    // runs on any thread.
    static std::optional<QString> _extractTextIsolate(
        const QString &pdfPath, qint64 maxTextBytes = maxBookTextBytes);

private:
    qint64 m_maxTextBytes;
};
