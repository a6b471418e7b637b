/*
 * Takes away a file's write permission for the object's lifetime and, for root, sets the file
 * system's immutable flag as well, then undoes both.
 */
#include "support/read_only_file.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool setImmutable(const QString &path, bool immutable)
{
    // Reading rights are enough to change the flags, so this also works once writing is forbidden.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first so that the file's other ones survive.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(QString path)
    : m_path(std::move(path))
{
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    if (::geteuid() == 0)
        m_immutable = setImmutable(m_path, true);
}

ReadOnlyFile::~ReadOnlyFile()
{
    // The flag goes first: an immutable file refuses a change of permissions.
    if (m_immutable)
        setImmutable(m_path, false);
    QFile::setPermissions(m_path,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

bool ReadOnlyFile::isReadOnly() const
{
    // Opens without truncating, so the trial leaves the content alone.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}
