/*
 * Runs the library's reads, uploads and deletions as coroutines over the repository and publishes
 * the results through notifyListeners. After a repository call resumes, a QPointer to the provider
 * is checked before its members are touched again, since it may have been destroyed meanwhile. A
 * successful upload ends by running fetchBooks, so both share the same loading and error state.
 */
#include "features/library/bloc/center_library_provider.h"

#include <QPointer>

#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "platform/console.h"

using BackendRequests::currentError;

CenterLibraryProvider::CenterLibraryProvider(QObject *parent)
    : ChangeNotifier(parent)
{
}

QCoro::Task<> CenterLibraryProvider::fetchBooks()
{
    const QPointer<CenterLibraryProvider> alive(this);
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    std::optional<QList<CenterLibraryBook>> books;
    std::optional<QString> error;
    try {
        auto read = m_repository.getCenterBooks();
        books = co_await std::move(read);
    } catch (...) {
        // The shelf is read from the backend only: what failed is told in the program's words.
        Console::print(QStringLiteral("❌ [CenterLibrary] The books could not be read: ") + currentError());
        error = UserFacingError::current();
    }
    if (!alive)
        co_return;
    // The books are replaced only after a successful read; the error is assigned either way, so
    // success leaves it empty.
    if (books)
        m_books = std::move(*books);
    m_error = std::move(error);
    m_isLoading = false;
    notifyListeners();
}

// The parameters are taken by value so that they live in the coroutine's frame across each
// suspension.
QCoro::Task<bool> CenterLibraryProvider::uploadBook(
    QString title, QString subject, std::optional<QString> academicYear, QString pdfPath)
{
    const QPointer<CenterLibraryProvider> alive(this);
    m_isUploading = true;
    m_uploadStatus = uploadingStatus;
    notifyListeners();
    bool uploaded = false;
    try {
        auto upload = m_repository.uploadCenterBook(title, subject, academicYear, pdfPath);
        co_await std::move(upload);
        uploaded = true;
    } catch (...) {
        if (alive)
            m_uploadStatus = failedPrefix + UserFacingError::current();
    }
    if (!alive)
        co_return uploaded;
    if (uploaded) {
        m_uploadStatus = uploadedStatus;
        notifyListeners();
        // m_isUploading stays true until this reload ends. A failed read is caught inside
        // fetchBooks, so the uploaded status and the true result stand.
        auto reload = fetchBooks();
        co_await std::move(reload);
        if (!alive)
            co_return uploaded;
    } else {
        notifyListeners();
    }
    m_isUploading = false;
    notifyListeners();
    co_return uploaded;
}

QCoro::Task<> CenterLibraryProvider::deleteBook(QString bookId)
{
    const QPointer<CenterLibraryProvider> alive(this);
    try {
        auto remove = m_repository.deleteBook(bookId);
        co_await std::move(remove);
    } catch (...) {
        Console::print(QStringLiteral("Failed to delete book: ") + currentError());
        co_return;
    }
    if (!alive)
        co_return;
    // The list is edited in place without a reload; an id not in it removes nothing.
    m_books.removeIf([&bookId](const CenterLibraryBook &book) { return book.id == bookId; });
    notifyListeners();
}
