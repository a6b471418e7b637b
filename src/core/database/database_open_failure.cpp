/*
 * Words a failed opening for the user in Arabic or English. describe asks reasonFor for the
 * sentence that fits the stage and result code, then sets it above the file's path and the error's
 * own text. Both languages come from the same Wording, so a new case needs both.
 */
#include "core/database/database_open_failure.h"

#include <QDir>

#include <sqlite3.h>

namespace {

struct Wording
{
    const char16_t *arabic;
    const char16_t *english;
};

// The order of the tests matters. The locate and folder stages are settled first, whatever the
// code; then a known code decides for the other stages, so an upgrade stopped by a full disk is
// reported as a full disk. The general upgrade sentence serves only codes not listed.
Wording reasonFor(DatabaseOpenFailure::Stage stage, int code)
{
    using Stage = DatabaseOpenFailure::Stage;
    if (stage == Stage::locate)
        return { u"لم يُعثر على مجلد المستندات لحفظ البيانات فيه.",
            u"No documents folder was found to keep the data in." };
    if (stage == Stage::folder)
        return { u"تعذّر إنشاء المجلد الذي تُحفظ فيه البيانات.",
            u"The folder that holds the data could not be created." };
    // Extended codes fall under their primary one: 526 & 0xFF = 14, SQLITE_CANTOPEN.
    switch (code & 0xFF) {
    case SQLITE_CANTOPEN:
        return { u"تعذّر فتح الملف أو إنشاؤه: قد يكون في مكانه مجلد، أو لا توجد صلاحية للكتابة هناك.",
            u"The file could not be opened or created: a folder may stand in its place, or there is no "
            u"permission to write there." };
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return { u"الملف تالف أو ليس قاعدة بيانات لهذا البرنامج.",
            u"The file is damaged or is not this program's database." };
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return { u"لا توجد صلاحية للكتابة في الملف.", u"There is no permission to write to the file." };
    case SQLITE_FULL:
        return { u"لا توجد مساحة كافية على القرص.", u"The disk is full." };
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return { u"الملف مستخدم من برنامج آخر.", u"Another program is using the file." };
    case SQLITE_IOERR:
        return { u"تعذّرت القراءة من القرص أو الكتابة عليه.", u"The disk could not be read or written." };
    default:
        break;
    }
    if (stage == Stage::upgrade)
        return { u"تعذّر تحديث قاعدة البيانات لتناسب هذا الإصدار من البرنامج.",
            u"The database could not be brought up to this version of the program." };
    return { u"حدث خطأ غير متوقع في قاعدة البيانات.", u"The database reported an unexpected error." };
}

} // namespace

QString DatabaseOpenFailure::describe(bool isArabic) const
{
    const Wording reason = reasonFor(stage, code);
    // The path is empty when the failure came before a file was located; a dash then fills its
    // line.
    const QString where = path.isEmpty() ? QStringLiteral("-") : QDir::toNativeSeparators(path);
    // The path and SQLite's words stand on lines of their own: inside an Arabic line the bidirectional
    // layout would move a path's leading "/" to its far end.
    if (isArabic) {
        // All three texts are filled in by one call, so a "%2" inside a path or an error text
        // stays as it is.
        return QStringLiteral("تعذّر فتح قاعدة البيانات المحلية.\nالسبب: %1\nمكان الملف:\n%2\nالتفاصيل:\n%3")
            .arg(QString::fromUtf16(reason.arabic), where, detail);
    }
    return QStringLiteral("The local database could not be opened.\nReason: %1\nFile:\n%2\nDetails:\n%3")
        .arg(QString::fromUtf16(reason.english), where, detail);
}
