/*
 * Lists a zip archive's entry names from its central directory and judges whether a name stays
 * inside a target folder. The two functions are independent: read() returns names unfiltered, so a
 * caller that unpacks must put each one through isSafe().
 */
#include "features/updater/data/archive_entries.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include "features/updater/domain/entities/update_exception.h"

namespace {

constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 directoryEntrySignature = 0x02014b50;
constexpr qint64 endOfDirectorySize = 22;
constexpr qint64 directoryEntrySize = 46;
constexpr qint64 longestComment = 0xFFFF;

quint32 le16(const QByteArray &bytes, qint64 at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8;
}

// The bytes 50 4B 05 06 give 0x4B50 | 0x0605 << 16 = 0x06054B50. The caller must make sure that
// four bytes are there.
quint32 le32(const QByteArray &bytes, qint64 at)
{
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

[[noreturn]] void unreadable(const QString &zipPath)
{
    throw UpdateException(
        UpdateFailureReason::notAZip, QStringLiteral("Not a readable zip archive: %1").arg(zipPath));
}

} // namespace

bool ArchiveEntries::isSafe(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    // Only a whole part equal to ".." is refused: "a\..\b" fails, while "a/..b" passes.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString &part : name.split(separators)) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

// Reads the end of the file for the directory's position, then the directory alone: the entries'
// data is never loaded.
QStringList ArchiveEntries::read(const QString &zipPath)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() < endOfDirectorySize)
        unreadable(zipPath);
    // The end record is 22 bytes plus a comment of up to 65535, so the last 65557 bytes are enough
    // to find it. A shorter file is read whole.
    const qint64 tailStart = std::max<qint64>(0, file.size() - endOfDirectorySize - longestComment);
    file.seek(tailStart);
    const QByteArray tail = file.readAll();
    // Searches backwards from the last place the record fits; in a 100-byte file that is offset
    // 78.
    qint64 end = tail.size() - endOfDirectorySize;
    while (end >= 0 && le32(tail, end) != endOfDirectorySignature)
        --end;
    if (end < 0)
        unreadable(zipPath);
    const quint32 count = le16(tail, end + 10);
    const quint32 directorySize = le32(tail, end + 12);
    const quint32 directoryStart = le32(tail, end + 16);
    // Widened to 64 bits, as the sum of two 32-bit values could wrap and pass the check.
    if (qint64(directoryStart) + directorySize > file.size())
        unreadable(zipPath);
    file.seek(directoryStart);
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qint64(directorySize))
        unreadable(zipPath);

    QStringList names;
    qint64 at = 0;
    for (quint32 i = 0; i < count; ++i) {
        if (at + directoryEntrySize > directory.size() || le32(directory, at) != directoryEntrySignature)
            unreadable(zipPath);
        const qint64 nameLength = le16(directory, at + 28);
        // The name, extra field and comment follow the fixed 46 bytes, so a 9-byte name with
        // neither of the others puts the next entry 55 bytes on.
        const qint64 next
            = at + directoryEntrySize + nameLength + le16(directory, at + 30) + le16(directory, at + 32);
        if (next > directory.size())
            unreadable(zipPath);
        names.append(QString::fromUtf8(directory.mid(at + directoryEntrySize, nameLength)));
        at = next;
    }
    return names;
}
