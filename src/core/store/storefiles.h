#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <sys/types.h>

// The file-system calls of the store, on plain descriptors and with errno-style results
// (-1 with errno set). The real one passes each call to the system; tests put a layer in
// between that keeps unsynced writes apart and can lose them in a power cut.
class StoreFiles
{
public:
    // The first bytes of an open file, readable until the view is destroyed.
    class View
    {
    public:
        virtual ~View() = default;
        virtual const char *data() const = 0;
    };

    virtual ~StoreFiles() = default;

    // The system's own calls.
    static StoreFiles &system();

    virtual int open(const QByteArray &path, int flags, mode_t mode = 0600) = 0;
    virtual int close(int fd) = 0;
    virtual ssize_t pread(int fd, char *data, size_t n, qint64 offset) = 0;
    virtual ssize_t pwrite(int fd, const char *data, size_t n, qint64 offset) = 0;
    // The file's size, or -1.
    virtual qint64 size(int fd) = 0;
    virtual int truncate(int fd, qint64 size) = 0;
    // fdatasync: the file's bytes and size reach stable storage (its name does not).
    virtual int syncData(int fd) = 0;
    // fsync of a folder: names created, renamed or removed in it reach stable storage.
    virtual int syncDirectory(const QByteArray &dir) = 0;
    virtual bool exists(const QByteArray &path) = 0;
    virtual int rename(const QByteArray &from, const QByteArray &to) = 0;
    virtual int unlink(const QByteArray &path) = 0;
    // One level; fails with EEXIST when it is there.
    virtual int makeDirectory(const QByteArray &path) = 0;
    // The first `size` bytes of the file, or null with errno set.
    virtual std::unique_ptr<View> view(int fd, qint64 size) = 0;

    // Takes the box's lock without waiting and returns the descriptor that holds it; fails with
    // "Box <name> is locked by another process." when another process holds it.
    virtual int lockExclusively(const QString &lockPath, const QString &boxName) = 0;
    // Deletes the lock file, then releases the lock.
    virtual void unlock(int lockFd, const QString &lockPath) = 0;
};
