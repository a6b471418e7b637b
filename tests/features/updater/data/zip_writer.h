/*
 * Writes a list of items as a zip file through libarchive, each as a header followed by its
 * content. Names and link targets are passed on unchecked, which lets tests create archives that
 * an unpacker must refuse. The result is true only if the archive opened and each later write and
 * the close succeeded.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

// Writes real zip archives for the tests with libarchive: files (with their permissions),
// folders, symbolic and hard links.
struct ZipItem
{
    enum Kind { file, folder, symlink, hardlink };

    QString name;
    QByteArray content = {};
    Kind kind = file;
    // A link's target.
    QString target = {};
    // Octal, as in chmod, and set for each kind of item; 0755 marks a program as executable.
    int permissions = 0644;
};

inline bool writeZip(const QString &path, const QList<ZipItem> &items)
{
    archive *zip = archive_write_new();
    archive_write_set_format_zip(zip);
    // The handle exists even when opening fails, so it has to be freed on this path too.
    if (archive_write_open_filename(zip, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(zip);
        return false;
    }
    bool written = true;
    for (const ZipItem &item : items) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, item.name.toUtf8().constData());
        archive_entry_set_perm(entry, item.permissions);
        switch (item.kind) {
        case ZipItem::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, item.content.size());
            break;
        case ZipItem::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ZipItem::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink_utf8(entry, item.target.toUtf8().constData());
            break;
        case ZipItem::hardlink:
            // A hard link is a regular entry with a link target; its content is not written.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink_utf8(entry, item.target.toUtf8().constData());
            break;
        }
        // Once a step has failed, later headers and data are skipped, but the loop goes on and
        // frees each entry.
        written = written && archive_write_header(zip, entry) == ARCHIVE_OK;
        if (item.kind == ZipItem::file && !item.content.isEmpty())
            written = written
                && archive_write_data(zip, item.content.constData(), size_t(item.content.size()))
                    == item.content.size();
        archive_entry_free(entry);
    }
    // Close stands first in the condition so that it runs even after an earlier failure; it also
    // writes the zip's directory, so its result counts.
    written = archive_write_close(zip) == ARCHIVE_OK && written;
    archive_write_free(zip);
    return written;
}
