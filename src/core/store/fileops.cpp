/*
 * Builds multi-call file steps on StoreFiles, keeping no state between calls. Both file writers go
 * through writeAll, which reports failure as an errno value; they then close and unlink their file
 * before throwing with sysError's text. Data is synced before a path is returned or a rename makes
 * it visible under its final name.
 */
#include "store/fileops.h"

#include "common/apperror.h"
#include "store/storefiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace fileops {

QString sysError(const QString &what, int err)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
}

bool writeAll(StoreFiles &files, int fd, const char *data, qint64 n, qint64 offset, int *err)
{
    while (n > 0) {
        // A call may take fewer bytes than asked: if 4 of 10 bytes at offset 100 are taken, the
        // next round writes 6 at 104.
        const ssize_t done = files.pwrite(fd, data, size_t(n), offset);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        // Zero bytes taken sets no errno, and retrying could loop forever, so it is reported as
        // EIO.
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

void makePath(StoreFiles &files, const QString &dir)
{
    // Without cleaning, "/a/b/" would give "/a/b" as its parent instead of "/a".
    const QString clean = QDir::cleanPath(dir);
    if (files.exists(QFile::encodeName(clean)))
        return;
    const QString parent = QFileInfo(clean).path();
    // The root is its own parent, which ends the recursion.
    if (parent != clean)
        makePath(files, parent);
    if (files.makeDirectory(QFile::encodeName(clean)) != 0 && errno != EEXIST)
        throw AppError(sysError(QStringLiteral("Cannot create the folder %1").arg(clean), errno));
    files.syncDirectory(QFile::encodeName(parent));
}

QString saveAside(StoreFiles &files, const QString &dir, const QString &stem, const QByteArray &bytes)
{
    const QString base = dir + u'/' + stem + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path;
    int fd = -1;
    for (int n = 1; fd < 0; ++n) {
        path = base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".salvage");
        fd = files.open(QFile::encodeName(path), O_WRONLY | O_CREAT | O_EXCL);
        // Only a taken name leads to another try, and the 1000th one gives up.
        if (fd < 0 && (errno != EEXIST || n >= 1000))
            throw AppError(sysError(QStringLiteral("Cannot create %1").arg(path), errno));
    }
    int err = 0;
    // Each step runs only if the previous one succeeded. Assigning errno inside the condition
    // saves it before close and unlink can change it.
    if (!writeAll(files, fd, bytes.constData(), bytes.size(), 0, &err) || (files.syncData(fd) != 0 && (err = errno))
        || (files.syncDirectory(QFile::encodeName(dir)) != 0 && (err = errno))) {
        files.close(fd);
        files.unlink(QFile::encodeName(path));
        throw AppError(sysError(QStringLiteral("Cannot write %1").arg(path), err));
    }
    files.close(fd);
    return path;
}

void writeFileDurably(StoreFiles &files, const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    // "/d/a.txt" is written as "/d/.a.txt.part"; staying in one folder lets the rename replace the
    // target atomically.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    const QByteArray tempName = QFile::encodeName(temp);
    const QString what = QStringLiteral("Could not write %1").arg(path);
    const int fd = files.open(tempName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw AppError(sysError(what, errno));
    int err = 0;
    if (!writeAll(files, fd, bytes.constData(), bytes.size(), 0, &err) || (files.syncData(fd) != 0 && (err = errno))) {
        files.close(fd);
        files.unlink(tempName);
        throw AppError(sysError(what, err));
    }
    files.close(fd);
    if (files.rename(tempName, QFile::encodeName(path)) != 0) {
        err = errno;
        files.unlink(tempName);
        throw AppError(sysError(what, err));
    }
    files.syncDirectory(QFile::encodeName(info.absolutePath()));
}

} // namespace fileops
