/*
 * Checks the message shown when the database cannot be opened, in Arabic and in English. The stage
 * of the opening and the SQLite result code together select the sentence for the cause, while the
 * path and the technical detail are passed through unchanged.
 */
#include "core/database/database_open_failure.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "support/qt_printers.h"

TEST(DatabaseOpenFailure, SaysWhatFailedAndWhereTheFileIsInTheUsersLanguage)
{
    using Stage = DatabaseOpenFailure::Stage;
    const QString path = QStringLiteral("/home/sara/Documents/kestrova.sqlite");
    const struct
    {
        const char *name;
        // The stage alone does not decide the text: Stage::file gives three different causes
        // depending on the code, and a full disk is named as such even during an upgrade.
        Stage stage;
        // May be an extended code, which keeps the primary code in its low byte:
        // SQLITE_CANTOPEN_ISDIR is 526, and 526 & 0xFF is 14, SQLITE_CANTOPEN. The codes are 0 for
        // stages that fail before SQLite is involved.
        int code;
        QString arabic;
        QString english;
    } cases[] = {
        { "no documents folder", Stage::locate, 0, QStringLiteral("لم يُعثر على مجلد المستندات"),
            QStringLiteral("No documents folder was found") },
        { "folder not made", Stage::folder, 0, QStringLiteral("تعذّر إنشاء المجلد"),
            QStringLiteral("The folder that holds the data could not be created") },
        { "cannot open", Stage::file, SQLITE_CANTOPEN_ISDIR, QStringLiteral("تعذّر فتح الملف أو إنشاؤه"),
            QStringLiteral("could not be opened or created") },
        { "not a database", Stage::file, SQLITE_NOTADB, QStringLiteral("الملف تالف"),
            QStringLiteral("is damaged") },
        { "read-only", Stage::file, SQLITE_READONLY, QStringLiteral("لا توجد صلاحية للكتابة"),
            QStringLiteral("no permission to write") },
        { "disk full while upgrading", Stage::upgrade, SQLITE_FULL, QStringLiteral("لا توجد مساحة كافية"),
            QStringLiteral("The disk is full") },
        { "upgrade refused", Stage::upgrade, SQLITE_ERROR, QStringLiteral("تعذّر تحديث قاعدة البيانات"),
            QStringLiteral("could not be brought up to this version") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The detail is the same in each case and need not match the code, because it is only
        // quoted and not interpreted.
        const DatabaseOpenFailure failure { c.stage, path, c.code, QStringLiteral("sqlite says (code 14)") };
        const QString arabic = failure.describe(true);
        const QString english = failure.describe(false);
        EXPECT_TRUE(arabic.startsWith(QStringLiteral("تعذّر فتح قاعدة البيانات المحلية.")))
            << arabic.toStdString();
        EXPECT_TRUE(arabic.contains(c.arabic)) << arabic.toStdString();
        // The line breaks are part of the check: the path stands on a line of its own below its
        // label.
        EXPECT_TRUE(arabic.contains(QStringLiteral("مكان الملف:\n") + path + QStringLiteral("\n")))
            << arabic.toStdString();
        EXPECT_TRUE(english.startsWith(QStringLiteral("The local database could not be opened.")))
            << english.toStdString();
        EXPECT_TRUE(english.contains(c.english)) << english.toStdString();
        EXPECT_TRUE(english.contains(QStringLiteral("File:\n") + path + QStringLiteral("\n")))
            << english.toStdString();
        // The detail must come last, with nothing after it.
        EXPECT_TRUE(english.endsWith(QStringLiteral("Details:\nsqlite says (code 14)")))
            << english.toStdString();
    }
}
