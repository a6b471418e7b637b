#pragma once

#include <QString>

// Why the local database could not be opened, kept for a screen that tells the user: which step
// failed, where the file is, and SQLite's own words.
struct DatabaseOpenFailure
{
    enum class Stage {
        locate, // no folder to keep the file in could be found
        folder, // the file's folder could not be created
        file, // the file could not be opened or read
        upgrade, // the file opened but could not be brought to the current schema
    };

    Stage stage = Stage::file;
    QString path;
    int code = 0; // SQLite's extended result code; 0 when this program found the problem
    QString detail;

    // What failed and where the file is, in Arabic or else in English, with the detail last.
    QString describe(bool isArabic) const;

    bool operator==(const DatabaseOpenFailure &) const = default;
};
