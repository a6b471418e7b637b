#include "features/updater/data/zip_unpacker.h"

#include <QDir>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

#include "features/updater/data/archive_entries.h"
#include "features/updater/domain/entities/update_exception.h"

namespace {

constexpr size_t readBlockSize = 1 << 20;

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using ArchiveWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString errorOf(archive *handle)
{
    const char *text = archive_error_string(handle);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

[[noreturn]] void unreadable(archive *handle)
{
    throw UpdateException(UpdateFailureReason::notAZip,
        QStringLiteral("The update archive cannot be read: ") + errorOf(handle));
}

ArchiveReader openZip(const QString &zipPath)
{
    ArchiveReader reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(zipPath).constData(), readBlockSize)
        != ARCHIVE_OK)
        unreadable(reader.get());
    return reader;
}

QString nameOf(archive_entry *entry)
{
    const char *utf8 = archive_entry_pathname_utf8(entry);
    return utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
}

// A link is kept only when it points further down from its own folder: a target with ".." or a
// root could lead out of the program's folder once links are followed.
bool isSafeLinkTarget(const char *target)
{
    if (!target)
        return false;
    const QString text = QString::fromUtf8(target);
    return ArchiveEntries::isSafe(text) && !text.startsWith(QLatin1Char('~'));
}

void checkEntry(archive_entry *entry)
{
    const QString name = nameOf(entry);
    if (!ArchiveEntries::isSafe(name))
        throw UpdateException(
            UpdateFailureReason::unsafeArchive, QStringLiteral("Unsafe path in update archive: ") + name);
    const mode_t type = archive_entry_filetype(entry);
    const bool safeType = (type == AE_IFREG && !archive_entry_hardlink(entry)) || type == AE_IFDIR
        || (type == AE_IFLNK && isSafeLinkTarget(archive_entry_symlink_utf8(entry)));
    if (!safeType)
        throw UpdateException(
            UpdateFailureReason::unsafeArchive, QStringLiteral("Unsafe entry in update archive: ") + name);
}

// The whole archive is read once, its data skipped, before anything is written.
void checkAll(const QString &zipPath)
{
    ArchiveReader reader = openZip(zipPath);
    archive_entry *entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        checkEntry(entry);
        if (archive_read_data_skip(reader.get()) != ARCHIVE_OK)
            unreadable(reader.get());
    }
    if (status != ARCHIVE_EOF)
        unreadable(reader.get());
}

[[noreturn]] void unwritable(archive *writer)
{
    const int error = archive_errno(writer);
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        throw UpdateException(
            UpdateFailureReason::noDiskSpace, QStringLiteral("Not enough disk space to unpack the update"));
    throw UpdateException(UpdateFailureReason::cannotWrite,
        QStringLiteral("The update could not be unpacked: ") + errorOf(writer));
}

void copyData(archive *reader, archive *writer)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status;
    while ((status = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            unwritable(writer);
    }
    if (status != ARCHIVE_EOF)
        unreadable(reader);
}

void writeAll(const QString &zipPath, const QString &targetFolder)
{
    ArchiveReader reader = openZip(zipPath);
    ArchiveWriter writer(archive_write_disk_new(), &archive_write_free);
    // libarchive's own guards as well: no write through a link and no "..". (Names are made
    // absolute below the folder here, after they were checked.) The permissions are the archive's
    // less the user's mask, so the program stays executable.
    archive_write_disk_set_options(writer.get(),
        ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_TIME);
    archive_entry *entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        // The entry was checked; it is checked again in case the file changed in between.
        checkEntry(entry);
        const QString target = targetFolder + QLatin1Char('/') + nameOf(entry);
        archive_entry_set_pathname_utf8(entry, target.toUtf8().constData());
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            unwritable(writer.get());
        if (archive_entry_filetype(entry) == AE_IFREG)
            copyData(reader.get(), writer.get());
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            unwritable(writer.get());
    }
    if (status != ARCHIVE_EOF)
        unreadable(reader.get());
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        unwritable(writer.get());
}

} // namespace

void ZipUnpacker::unpack(const QString &zipPath, const QString &targetFolder)
{
    checkAll(zipPath);
    if (QFileInfo::exists(targetFolder) || !QDir().mkpath(targetFolder))
        throw UpdateException(UpdateFailureReason::cannotWrite,
            QStringLiteral("The update could not be unpacked: cannot create ") + targetFolder);
    // libarchive refuses a link anywhere on the path, so it gets the folder's path without any.
    const QString folder = QFileInfo(targetFolder).canonicalFilePath();
    try {
        writeAll(zipPath, folder);
    } catch (...) {
        QDir(folder).removeRecursively();
        throw;
    }
}
