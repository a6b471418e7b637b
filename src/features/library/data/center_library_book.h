#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One book of the centre's library, as a library_books row describes it.
struct CenterLibraryBook
{
    QString id;
    QString title;
    QString subject;
    std::optional<QString> academicYear;
    // Set by the backend once the book's text has been processed.
    bool isProcessed = false;
    QDateTime createdAt;

    // Reads a row: "id", "title", "subject" and "created_at" (ISO-8601) must be there, or it throws
    // JsonReadError; "is_processed" counts only as the boolean true.
    static CenterLibraryBook fromJson(const QJsonObject &row);

    bool operator==(const CenterLibraryBook &) const = default;
};
