#pragma once

#include "store/storefiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <random>
#include <set>
#include <vector>

// The store's file system in memory, keeping what was synced apart from what was not, so a
// test can cut the power at any call and see what a machine would find after the restart.
//
// - File bytes and sizes reach stable storage with syncData on the file; names (files created,
//   renamed, removed, folders made) with syncDirectory on their folder.
// - A power cut keeps an in-order part of the unsynced name changes, and for each file an
//   in-order part of its unsynced writes and cuts; the first write not kept whole may be torn:
//   any of its 512-byte sectors may or may not have landed, and its growth of the file may or
//   may not have (the bytes then read as zeros).
// - Everything below `root` starts missing; `root` itself always exists.
class PowerCutFiles : public StoreFiles
{
public:
    // Thrown from the call at which the power goes; not a std::exception, so no code of the
    // store can catch it as a failure and go on.
    struct PowerCut
    {
    };

    enum class Loss {
        Random,     // an in-order part of what was not synced survives, possibly torn
        Unsynced,   // everything not synced is lost
        None,       // nothing is lost (as after a killed process)
    };

    explicit PowerCutFiles(QString root);

    // The power goes at the start of the n-th call from now that changes something (1: the
    // next one; a write lands first, then the power goes). 0 disarms.
    void cutPowerAt(int calls);
    bool isDown() const { return m_down; }
    // Brings the power back: what was not synced survives as `loss` says; every descriptor
    // from before is dead (calls with it fail quietly).
    void restorePower(std::mt19937 &rng, Loss loss = Loss::Random);

    // Inspection, of what a reader would see now.
    bool fileExists(const QString &path) const;
    QByteArray contents(const QString &path) const;
    QStringList entries(const QString &dir) const; // names directly in `dir`, sorted
    // A file written and synced, its folders made and synced (for fixtures).
    void putDurably(const QString &path, const QByteArray &bytes);

    int powerCuts() const { return m_powerCuts; }
    int tornWrites() const { return m_tornWrites; }

    // StoreFiles
    int open(const QByteArray &path, int flags, mode_t mode) override;
    int close(int fd) override;
    ssize_t pread(int fd, char *data, size_t n, qint64 offset) override;
    ssize_t pwrite(int fd, const char *data, size_t n, qint64 offset) override;
    qint64 size(int fd) override;
    int truncate(int fd, qint64 size) override;
    int syncData(int fd) override;
    int syncDirectory(const QByteArray &dir) override;
    bool exists(const QByteArray &path) override;
    int rename(const QByteArray &from, const QByteArray &to) override;
    int unlink(const QByteArray &path) override;
    int makeDirectory(const QByteArray &path) override;
    std::unique_ptr<View> view(int fd, qint64 size) override;
    int lockExclusively(const QString &lockPath, const QString &boxName) override;
    void unlock(int lockFd, const QString &lockPath) override;

private:
    struct DataOp
    {
        bool truncate = false;
        qint64 offset = 0; // write: where; truncate: the new size
        QByteArray bytes;
    };
    struct Node
    {
        bool directory = false;
        QByteArray data;    // what reads see
        QByteArray durable; // what a power cut keeps for sure
        std::vector<DataOp> pending;
    };
    struct NameOp
    {
        enum Kind { Link, Unlink, Rename } kind;
        QByteArray dir;
        QByteArray path;
        QByteArray to;
        int node = 0;
    };

    // Counts a changing call; cuts the power when it is the chosen one.
    void step();
    // -1 with errno set when the power is down or fd is not open.
    int nodeOf(int fd);
    static QByteArray parentOf(const QByteArray &path);
    static void apply(std::map<QByteArray, int> &names, const NameOp &op);
    static void apply(QByteArray &data, const DataOp &op);
    void tear(Node &node, const DataOp &op, std::mt19937 &rng);
    void changeData(Node &node, DataOp op);
    void changeName(NameOp op);

    QByteArray m_root;
    std::map<int, Node> m_nodes;
    int m_nextNode = 1;
    std::map<QByteArray, int> m_names;   // what lookups see
    std::map<QByteArray, int> m_durable; // what a power cut keeps for sure
    std::vector<NameOp> m_pendingNames;
    std::map<int, int> m_fds; // descriptor -> node
    int m_nextFd = 100;
    std::set<QString> m_locks;
    int m_cutAt = 0;
    bool m_down = false;
    int m_powerCuts = 0;
    int m_tornWrites = 0;
};
