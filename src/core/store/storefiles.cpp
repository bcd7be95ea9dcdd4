/*
 * Passes the store's file calls straight to POSIX, and adds read-only views of files and a lock
 * file per box. A lock is an flock on a descriptor that lockExclusively returns and that the
 * caller must give back to unlock. Failures of the plain calls come back as -1 or null with errno
 * set, while those of locking are thrown as AppError.
 */
#include "store/storefiles.h"

#include "common/apperror.h"
#include "store/fileops.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class MappedView : public StoreFiles::View
{
public:
    // Takes ownership of the mapping. It stays valid after the file's descriptor is closed, until
    // the destructor unmaps it.
    MappedView(void *map, size_t size) : m_map(map), m_size(size) {}
    ~MappedView() override { ::munmap(m_map, m_size); }
    const char *data() const override { return static_cast<const char *>(m_map); }

private:
    void *m_map;
    size_t m_size;
};

// Stands in for a mapping when there is nothing to map, because mmap refuses a length of zero. Its
// data() is not null, so null from view() is left to mean failure.
class EmptyView : public StoreFiles::View
{
public:
    const char *data() const override { return ""; }
};

class SystemFiles : public StoreFiles
{
public:
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor.
    int open(const QByteArray &path, int flags, mode_t mode) override { return ::open(path.constData(), flags | O_CLOEXEC, mode); }
    int close(int fd) override { return ::close(fd); }
    ssize_t pread(int fd, char *data, size_t n, qint64 offset) override { return ::pread(fd, data, n, off_t(offset)); }
    ssize_t pwrite(int fd, const char *data, size_t n, qint64 offset) override { return ::pwrite(fd, data, n, off_t(offset)); }
    qint64 size(int fd) override
    {
        struct stat st;
        return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
    }
    int truncate(int fd, qint64 size) override { return ::ftruncate(fd, off_t(size)); }
    int syncData(int fd) override { return ::fdatasync(fd); }
    int syncDirectory(const QByteArray &dir) override
    {
        const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        const int done = ::fsync(fd);
        // close may overwrite errno, so the result of fsync is saved across it for the caller.
        const int err = errno;
        ::close(fd);
        errno = err;
        return done;
    }
    bool exists(const QByteArray &path) override
    {
        struct stat st;
        return ::stat(path.constData(), &st) == 0;
    }
    int rename(const QByteArray &from, const QByteArray &to) override { return ::rename(from.constData(), to.constData()); }
    int unlink(const QByteArray &path) override { return ::unlink(path.constData()); }
    int makeDirectory(const QByteArray &path) override { return ::mkdir(path.constData(), 0700); }
    std::unique_ptr<View> view(int fd, qint64 size) override
    {
        if (size <= 0)
            return std::make_unique<EmptyView>();
        // Populated now: the pages are read (or found in the file cache) once, here, so reads of
        // the view do not wait for the disk unless the system has taken the memory back.
        void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED)
            return nullptr;
        return std::make_unique<MappedView>(map, size_t(size));
    }

    int lockExclusively(const QString &lockPath, const QString &boxName) override
    {
        const QByteArray path = QFile::encodeName(lockPath);
        // A box deletes its lock file before releasing it, so a process that opened the old file
        // just before may win a lock nobody else sees; it checks that its file is still the one in
        // the folder and tries again otherwise.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                throw AppError(fileops::sysError(QStringLiteral("Cannot open the lock file of box %1").arg(boxName), errno));
            // LOCK_NB makes flock return at once with EWOULDBLOCK when the lock is held elsewhere,
            // instead of waiting for it.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int err = errno;
                ::close(fd);
                if (err == EWOULDBLOCK)
                    throw AppError(QStringLiteral("Box %1 is locked by another process.").arg(boxName));
                throw AppError(fileops::sysError(QStringLiteral("Cannot lock box %1").arg(boxName), err));
            }
            struct stat held, named;
            // Device and inode together identify a file, so equal pairs prove that the locked
            // descriptor and the name in the folder are the same file. If the name is gone or
            // leads to a new file, this lock is dropped and the next attempt starts afresh.
            if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
                && held.st_ino == named.st_ino)
                return fd;
            ::close(fd);
        }
        throw AppError(QStringLiteral("Box %1 is locked by another process.").arg(boxName));
    }

    // The name goes while the lock is still held. Were the lock released first, another process
    // could take it on this file and then have its lock file deleted from under it.
    void unlock(int lockFd, const QString &lockPath) override
    {
        ::unlink(QFile::encodeName(lockPath).constData());
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
    }
};

} // namespace

StoreFiles &StoreFiles::system()
{
    // Built on the first call and shared by all callers; it has no state of its own.
    static SystemFiles files;
    return files;
}
