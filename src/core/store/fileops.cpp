#include "store/fileops.h"

#include "common/apperror.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

QString sysError(const QString &what, int err)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
}

bool writeAll(int fd, const char *data, qint64 n, qint64 offset, int *err)
{
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(n), offset);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        if (done == 0) {
            *err = EIO;
            return false;
        }
        data += done;
        n -= done;
        offset += done;
    }
    return true;
}

void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int lockExclusively(const QString &lockPath, const QString &boxName)
{
    const QByteArray path = QFile::encodeName(lockPath);
    // A box deletes its lock file before releasing it, so a process that opened the old file
    // just before may win a lock nobody else sees; it checks that its file is still the one in
    // the folder and tries again otherwise.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw AppError(sysError(QStringLiteral("Cannot open the lock file of box %1").arg(boxName), errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                throw AppError(QStringLiteral("Box %1 is locked by another process.").arg(boxName));
            throw AppError(sysError(QStringLiteral("Cannot lock box %1").arg(boxName), err));
        }
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    throw AppError(QStringLiteral("Box %1 is locked by another process.").arg(boxName));
}

} // namespace fileops
