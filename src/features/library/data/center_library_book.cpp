/*
 * Turns one JSON row into a book, field by field; a required field that throws ends the read, so
 * no half-filled book is returned.
 */
#include "features/library/data/center_library_book.h"

#include "core/utils/json_read.h"

CenterLibraryBook CenterLibraryBook::fromJson(const QJsonObject &row)
{
    using namespace JsonRead;
    CenterLibraryBook book;
    book.id = requiredText(field(row, QStringLiteral("id")));
    book.title = requiredText(field(row, QStringLiteral("title")));
    book.subject = requiredText(field(row, QStringLiteral("subject")));
    book.academicYear = optionalText(field(row, QStringLiteral("academic_year")));
    // A missing key, null, 1 or the text "true" all read as false.
    book.isProcessed = row.value(QStringLiteral("is_processed")) == QJsonValue(true);
    book.createdAt = requiredDateTime(field(row, QStringLiteral("created_at")));
    return book;
}
