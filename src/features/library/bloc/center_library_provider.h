#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "features/library/data/center_library_book.h"
#include "features/library/data/center_library_repository.h"
#include "platform/change_notifier.h"

// The current centre's library as its screens show it: the books, the load's progress and error,
// and an upload's progress and status. Every change notifies the listeners.
class CenterLibraryProvider final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenterLibraryProvider)
public:
    static inline const QString uploadingStatus
        = QStringLiteral("جاري رفع الكتاب ومعالجته بالذكاء الاصطناعي...");
    static inline const QString uploadedStatus = QStringLiteral("تم الرفع والمعالجة بنجاح!");
    static inline const QString failedPrefix = QStringLiteral("فشل: ");

    explicit CenterLibraryProvider(QObject *parent = nullptr);

    const QList<CenterLibraryBook> &books() const { return m_books; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    bool isUploading() const { return m_isUploading; }
    const QString &uploadStatus() const { return m_uploadStatus; }

    // Loads the centre's books; a failure keeps the books shown and sets the error.
    QCoro::Task<> fetchBooks();
    // Uploads the PDF at `pdfPath` and reloads the list; true when the upload itself succeeded
    // (a failed reload shows as the load's error).
    QCoro::Task<bool> uploadBook(
        QString title, QString subject, std::optional<QString> academicYear, QString pdfPath);
    // Deletes the book and drops it from the list; a failure only goes to the console.
    QCoro::Task<> deleteBook(QString bookId);

private:
    CenterLibraryRepository m_repository;
    QList<CenterLibraryBook> m_books;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    bool m_isUploading = false;
    QString m_uploadStatus;
};
