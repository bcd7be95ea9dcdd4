/*
 * Finds the folder for the boxes and moves those of an older version into it. The move picks the
 * box files by name, locks each box, copies the files into a staging folder and renames that
 * folder into place. The old files are deleted after the rename, so a failure before it leaves
 * them as the only copy. The locks are held from before the first copy until after the last
 * deletion.
 */
#include "store/storeplace.h"

#include "common/apperror.h"
#include "common/log.h"
#include "store/box.h"
#include "store/storefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A box's data or compaction file: the store lower-cases box names.
bool isBoxFile(const QString &fileName)
{
    // Matches "sales.box" and "sales.boxc", but not "Sales.box" or "sales.lock".
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]+\\.boxc?$"));
    return pattern.match(fileName).hasMatch();
}

QString boxNameOf(const QString &fileName)
{
    return fileName.left(fileName.indexOf(u'.'));
}

void syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void copyFlushed(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
    // Set while the file is still empty, so its contents are written under owner-only permissions.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk before the end means a failed read; without this check the loop could go
        // on without advancing.
        if (chunk.isEmpty() && !in.atEnd())
            throw AppError(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
        if (out.write(chunk) != chunk.size())
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
    }
    // flush() hands Qt's buffer to the system and fsync puts it on disk, so this order is needed.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
}

} // namespace

namespace StorePlace {

QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/boxes");
}

QString legacyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

int moveFromOlderVersion(const QString &from, const QString &to)
{
    // An existing `to` is left alone, so a call after a finished move returns 0.
    if (from.isEmpty() || QFileInfo::exists(to) || QDir(from) == QDir(to))
        return 0;
    QStringList files;
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (isBoxFile(name))
            files.append(name);
    if (files.isEmpty())
        return 0;
    // A box may have two files but takes one lock: sales.box, sales.boxc and tax.box give two
    // boxes, which is also the number returned.
    QStringList boxes;
    for (const QString &file : files)
        if (!boxes.contains(boxNameOf(file)))
            boxes.append(boxNameOf(file));

    // Held for the whole move: no terminal of the older version writes meanwhile.
    StoreFiles &fs = StoreFiles::system();
    QList<std::pair<int, QString>> locks;
    auto releaseLocks = [&] {
        for (const auto &[fd, path] : locks)
            fs.unlock(fd, path);
        locks.clear();
    };
    // A sibling of `to`, because rename() works only within one file system.
    const QString staging = to + QStringLiteral(".moving");
    try {
        for (const QString &box : boxes) {
            const QString lockPath = from + u'/' + box + QStringLiteral(".lock");
            try {
                locks.append({fs.lockExclusively(lockPath, box), lockPath});
            } catch (...) {
                // Thrown inside the outer try, so locks already taken for earlier boxes are
                // released there.
                throw AppError(QStringLiteral("The boxes in %1 cannot be moved to %2: %3 Close the other Brimtel POS "
                                              "and start again.")
                                   .arg(from, to, currentErrorText()));
            }
        }
        // What an interrupted move left is started again.
        QDir(staging).removeRecursively();
        if (!QDir().mkpath(staging))
            throw AppError(QStringLiteral("Cannot create the folder %1.").arg(staging));
        QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const QString &file : files)
            copyFlushed(from + u'/' + file, staging + u'/' + file);
        // The copies' names are synced before the rename, and the parent folder after it, since a
        // rename is recorded in the parent.
        syncPath(staging);
        if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(to).constData()) != 0)
            throw AppError(QStringLiteral("Cannot rename %1 to %2.").arg(staging, to));
        syncPath(QFileInfo(to).absolutePath());
    } catch (...) {
        releaseLocks();
        QDir(staging).removeRecursively();
        throw;
    }
    // Moved: the old files go (their lock files with the locks).
    for (const QString &file : files)
        QFile::remove(from + u'/' + file);
    // Released last, so no other process can lock and open a box while its old files are being
    // deleted.
    releaseLocks();
    blog(QStringLiteral("StorePlace: Moved %1 boxes from %2 to %3").arg(boxes.size()).arg(from, to));
    return int(boxes.size());
}

} // namespace StorePlace
