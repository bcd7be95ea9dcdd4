/*
 * Simulates a disk by holding two versions of its names and file bytes: what calls see now and
 * what has reached stable storage. A change is applied to the current version and queued; a sync
 * brings it into the durable one. Changing calls go through step(), which counts down to the armed
 * cut and throws. restorePower() then applies some, none or all of the queued changes and makes
 * the durable version the current one.
 */
#include "support/powercutfiles.h"

#include "common/apperror.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr qint64 kSector = 512;

// Holds its own bytes, so later writes, truncations or a power cut do not alter a view already
// handed out.
class CopyView : public StoreFiles::View
{
public:
    explicit CopyView(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    const char *data() const override { return m_bytes.constData(); }

private:
    QByteArray m_bytes;
};

int fail(int err)
{
    errno = err;
    return -1;
}

} // namespace

// The root folder enters both name maps directly, with no queued change, so no cut can lose it.
PowerCutFiles::PowerCutFiles(QString root) : m_root(QFile::encodeName(root))
{
    Node dir;
    dir.directory = true;
    m_nodes.emplace(m_nextNode, dir);
    m_names[m_root] = m_nextNode;
    m_durable[m_root] = m_nextNode;
    ++m_nextNode;
}

void PowerCutFiles::cutPowerAt(int calls)
{
    m_cutAt = calls;
}

void PowerCutFiles::step()
{
    // With cutPowerAt(3), two calls pass and the third throws. The countdown then rests at 0,
    // which also means disarmed, so one arming gives one cut.
    if (m_cutAt > 0 && --m_cutAt == 0) {
        m_down = true;
        ++m_powerCuts;
        throw PowerCut{};
    }
}

QByteArray PowerCutFiles::parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // For "/a" the slash is at 0 and the parent is "/", not an empty path.
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

void PowerCutFiles::apply(std::map<QByteArray, int> &names, const NameOp &op)
{
    switch (op.kind) {
    case NameOp::Link:
        names[op.path] = op.node;
        break;
    case NameOp::Unlink:
        names.erase(op.path);
        break;
    case NameOp::Rename:
        // An existing target is replaced. The change carries the node number, so replaying it does
        // not depend on the old name being in this map.
        names.erase(op.path);
        names[op.to] = op.node;
        break;
    }
}

void PowerCutFiles::apply(QByteArray &data, const DataOp &op)
{
    // Works both ways: from 10 bytes, a new size of 4 drops 6 bytes and a new size of 16 adds 6
    // zeros.
    if (op.truncate) {
        if (op.offset < data.size())
            data.truncate(op.offset);
        else
            data.append(QByteArray(op.offset - data.size(), '\0'));
        return;
    }
    // A write past the end leaves a gap of zeros: 4 bytes at offset 8 in a 3-byte file give 12
    // bytes, with 3 to 7 zero.
    const qint64 end = op.offset + op.bytes.size();
    if (data.size() < end)
        data.append(QByteArray(end - data.size(), '\0'));
    std::memcpy(data.data() + op.offset, op.bytes.constData(), size_t(op.bytes.size()));
}

void PowerCutFiles::tear(Node &node, const DataOp &op, std::mt19937 &rng)
{
    QByteArray &d = node.durable;
    const qint64 end = op.offset + op.bytes.size();
    // The growth of the file is its own change: it may land while the bytes do not (zeros).
    if (end > d.size() && rng() % 2)
        d.append(QByteArray(end - d.size(), '\0'));
    // Starts at the sector boundary at or below the offset: 1000 bytes at offset 700 touch the
    // sectors at 512, 1024 and 1536, and each is kept or lost by its own draw.
    for (qint64 sector = op.offset / kSector * kSector; sector < end; sector += kSector) {
        if (rng() % 2)
            continue;
        // Clips the sector to the write and to the durable size. In that example, if the file is
        // durable up to 1200 and its growth was lost, the second sector lands only as 1024 to 1200
        // and the third not at all.
        const qint64 from = std::max(sector, op.offset);
        const qint64 to = std::min({sector + kSector, end, qint64(d.size())});
        if (from < to)
            std::memcpy(d.data() + from, op.bytes.constData() + (from - op.offset), size_t(to - from));
    }
    ++m_tornWrites;
}

void PowerCutFiles::restorePower(std::mt19937 &rng, Loss loss)
{
    // Gives how many queued changes survive, counted from the oldest. Random picks from 0 to n
    // inclusive, so 3 queued changes can leave 0, 1, 2 or 3.
    auto kept = [&](size_t n) -> size_t {
        return loss == Loss::None ? n : loss == Loss::Unsynced ? 0 : size_t(rng() % (n + 1));
    };
    const size_t names = kept(m_pendingNames.size());
    for (size_t i = 0; i < names; ++i)
        apply(m_durable, m_pendingNames[i]);
    m_pendingNames.clear();

    // Each file draws its own count, apart from the names, so a name can survive without its
    // bytes. Nodes are visited in number order, so the same seed and state give the same outcome.
    for (auto &[id, node] : m_nodes) {
        const size_t n = kept(node.pending.size());
        for (size_t i = 0; i < n; ++i)
            apply(node.durable, node.pending[i]);
        // n is the index of the first change that was not kept. A truncation is not torn: it lands
        // whole or is lost.
        if (loss == Loss::Random && n < node.pending.size() && !node.pending[n].truncate)
            tear(node, node.pending[n], rng);
        node.pending.clear();
        node.data = node.durable;
    }

    // A name whose folder's own name did not survive is gone with it.
    auto reachable = [&](const QByteArray &path) {
        if (path == m_root)
            return true;
        if (!path.startsWith(m_root + '/'))
            return false;
        for (QByteArray dir = parentOf(path); dir != m_root; dir = parentOf(dir)) {
            const auto d = m_durable.find(dir);
            if (dir.size() <= m_root.size() || d == m_durable.end() || !m_nodes.at(d->second).directory)
                return false;
        }
        return true;
    };
    std::map<QByteArray, int> visible;
    for (const auto &[path, id] : m_durable) {
        if (reachable(path))
            visible.emplace(path, id);
    }
    m_durable = visible;
    m_names = visible;
    std::set<int> live;
    for (const auto &[path, id] : m_names)
        live.insert(id);
    // A file without a name could still be reached through an open descriptor until now. Those all
    // die below, so its node can go.
    std::erase_if(m_nodes, [&](const auto &entry) { return !live.count(entry.first); });

    // m_nextFd is not reset, so a descriptor from before the cut cannot match a new file and gives
    // EBADF. Clearing the locks lets the boxes be locked again after the restart.
    m_fds.clear();
    m_locks.clear();
    m_cutAt = 0;
    m_down = false;
}

bool PowerCutFiles::fileExists(const QString &path) const
{
    const auto it = m_names.find(QFile::encodeName(path));
    return it != m_names.end() && !m_nodes.at(it->second).directory;
}

// A missing file and an empty one both give an empty array; fileExists() tells them apart.
QByteArray PowerCutFiles::contents(const QString &path) const
{
    const auto it = m_names.find(QFile::encodeName(path));
    return it == m_names.end() ? QByteArray() : m_nodes.at(it->second).data;
}

QStringList PowerCutFiles::entries(const QString &dir) const
{
    const QByteArray d = QFile::encodeName(dir);
    QStringList out;
    for (const auto &[path, id] : m_names) {
        if (path != m_root && parentOf(path) == d)
            out.append(QFile::decodeName(path.mid(d.size() + 1)));
    }
    out.sort();
    return out;
}

// Sets both versions directly and skips step(), so preparing a fixture does not use up an armed
// countdown.
void PowerCutFiles::putDurably(const QString &path, const QByteArray &bytes)
{
    const QByteArray p = QFile::encodeName(path);
    std::vector<QByteArray> missing;
    // Climbs to the nearest existing folder, the root at the latest, so the path must lie below
    // the root for the loop to end. Missing folders are collected innermost first and created in
    // reverse.
    for (QByteArray dir = parentOf(p); !m_names.count(dir); dir = parentOf(dir))
        missing.push_back(dir);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        Node dir;
        dir.directory = true;
        m_nodes.emplace(m_nextNode, dir);
        m_names[*it] = m_durable[*it] = m_nextNode++;
    }
    auto existing = m_names.find(p);
    const int id = existing != m_names.end() ? existing->second : m_nextNode++;
    Node &node = m_nodes[id];
    node.data = node.durable = bytes;
    // Older unsynced writes must go, or a later cut could replay them over the new bytes.
    node.pending.clear();
    m_names[p] = m_durable[p] = id;
}

// Node numbers start at 1, so a negative result can only mean failure.
int PowerCutFiles::nodeOf(int fd)
{
    if (m_down)
        return fail(EIO);
    const auto it = m_fds.find(fd);
    return it == m_fds.end() ? fail(EBADF) : it->second;
}

// Keeps the rule that syncData() relies on: the durable bytes plus the pending changes, applied in
// order, equal the current bytes.
void PowerCutFiles::changeData(Node &node, DataOp op)
{
    apply(node.data, op);
    node.pending.push_back(std::move(op));
}

void PowerCutFiles::changeName(NameOp op)
{
    apply(m_names, op);
    m_pendingNames.push_back(std::move(op));
}

int PowerCutFiles::open(const QByteArray &path, int flags, mode_t)
{
    if (m_down)
        return fail(EIO);
    // A plain open changes nothing and is not counted; one with O_CREAT counts even if the file
    // already exists.
    const bool changes = flags & (O_CREAT | O_TRUNC);
    if (changes)
        step();
    auto it = m_names.find(path);
    int id = 0;
    if (it != m_names.end()) {
        if ((flags & O_CREAT) && (flags & O_EXCL))
            return fail(EEXIST);
        id = it->second;
        if (m_nodes.at(id).directory)
            return fail(EISDIR);
        // The truncation is queued like any other, so a cut before syncData() can bring the old
        // bytes back.
        if (flags & O_TRUNC)
            changeData(m_nodes.at(id), DataOp{true, 0, {}});
    } else {
        if (!(flags & O_CREAT))
            return fail(ENOENT);
        const auto parent = m_names.find(parentOf(path));
        if (parent == m_names.end() || !m_nodes.at(parent->second).directory)
            return fail(ENOENT);
        id = m_nextNode++;
        m_nodes.emplace(id, Node{});
        changeName(NameOp{NameOp::Link, parentOf(path), path, {}, id});
    }
    // A descriptor refers to the node, not the path, so it keeps working after the file is renamed
    // or unlinked.
    m_fds[m_nextFd] = id;
    return m_nextFd++;
}

int PowerCutFiles::close(int fd)
{
    // Dead descriptors close quietly: a box closes its files while a power cut unwinds.
    m_fds.erase(fd);
    return 0;
}

ssize_t PowerCutFiles::pread(int fd, char *data, size_t n, qint64 offset)
{
    const int id = nodeOf(fd);
    if (id < 0)
        return -1;
    const QByteArray &d = m_nodes.at(id).data;
    if (offset >= d.size())
        return 0;
    // Reads short at the end: 20 bytes asked at offset 90 of a 100-byte file give 10.
    const qint64 count = std::min<qint64>(qint64(n), d.size() - offset);
    std::memcpy(data, d.constData() + offset, size_t(count));
    return ssize_t(count);
}

ssize_t PowerCutFiles::pwrite(int fd, const char *data, size_t n, qint64 offset)
{
    const int id = nodeOf(fd);
    if (id < 0)
        return -1;
    // Here the change comes before step(), unlike in truncate() and the name calls, so the write
    // at which the power goes is already queued and can survive, tear or vanish.
    changeData(m_nodes.at(id), DataOp{false, offset, QByteArray(data, qsizetype(n))});
    step(); // the bytes reached the cache; the power may go now
    return ssize_t(n);
}

qint64 PowerCutFiles::size(int fd)
{
    const int id = nodeOf(fd);
    return id < 0 ? -1 : m_nodes.at(id).data.size();
}

int PowerCutFiles::truncate(int fd, qint64 size)
{
    const int id = nodeOf(fd);
    if (id < 0)
        return -1;
    step();
    changeData(m_nodes.at(id), DataOp{true, size, {}});
    return 0;
}

int PowerCutFiles::syncData(int fd)
{
    const int id = nodeOf(fd);
    if (id < 0)
        return -1;
    // If the power goes here, the queue is still intact and nothing has become durable through
    // this call.
    step();
    Node &node = m_nodes.at(id);
    node.durable = node.data;
    node.pending.clear();
    return 0;
}

int PowerCutFiles::syncDirectory(const QByteArray &dir)
{
    if (m_down)
        return fail(EIO);
    step();
    if (!m_names.count(dir))
        return fail(ENOENT);
    // Only changes made in this folder become durable; the rest stay queued in their order. A new
    // folder's own name belongs to its parent, so syncing the folder itself does not secure it.
    std::vector<NameOp> rest;
    for (const NameOp &op : m_pendingNames) {
        if (op.dir == dir)
            apply(m_durable, op);
        else
            rest.push_back(op);
    }
    m_pendingNames = std::move(rest);
    return 0;
}

bool PowerCutFiles::exists(const QByteArray &path)
{
    return !m_down && m_names.count(path);
}

int PowerCutFiles::rename(const QByteArray &from, const QByteArray &to)
{
    if (m_down)
        return fail(EIO);
    step();
    const auto it = m_names.find(from);
    if (it == m_names.end())
        return fail(ENOENT);
    // A queued name change records a single folder, which syncDirectory() matches on, so a rename
    // across two folders could not be represented.
    if (parentOf(from) != parentOf(to))
        return fail(EXDEV); // the store renames within its folder only
    changeName(NameOp{NameOp::Rename, parentOf(from), from, to, it->second});
    return 0;
}

int PowerCutFiles::unlink(const QByteArray &path)
{
    if (m_down)
        return fail(EIO);
    step();
    const auto it = m_names.find(path);
    if (it == m_names.end())
        return fail(ENOENT);
    if (m_nodes.at(it->second).directory)
        return fail(EISDIR);
    // Only the name goes; the node stays for descriptors that are still open.
    changeName(NameOp{NameOp::Unlink, parentOf(path), path, {}, it->second});
    return 0;
}

int PowerCutFiles::makeDirectory(const QByteArray &path)
{
    if (m_down)
        return fail(EIO);
    step();
    if (m_names.count(path))
        return fail(EEXIST);
    const auto parent = m_names.find(parentOf(path));
    if (parent == m_names.end() || !m_nodes.at(parent->second).directory)
        return fail(ENOENT);
    Node dir;
    dir.directory = true;
    m_nodes.emplace(m_nextNode, dir);
    changeName(NameOp{NameOp::Link, parentOf(path), path, {}, m_nextNode++});
    return 0;
}

std::unique_ptr<StoreFiles::View> PowerCutFiles::view(int fd, qint64 size)
{
    const int id = nodeOf(fd);
    if (id < 0)
        return nullptr;
    // A size beyond the end gives just the bytes the file has.
    return std::make_unique<CopyView>(m_nodes.at(id).data.left(size));
}

int PowerCutFiles::lockExclusively(const QString &lockPath, const QString &boxName)
{
    if (m_down)
        throw AppError(QStringLiteral("Cannot lock box %1: the power is down").arg(boxName));
    // A second lock on the same path fails even within one test, which stands for another process
    // holding the box.
    if (!m_locks.insert(lockPath).second)
        throw AppError(QStringLiteral("Box %1 is locked by another process.").arg(boxName));
    // The number is not entered in m_fds, so using it for file calls gives EBADF.
    return m_nextFd++;
}

// Goes by path alone and works with the power down, so a box can release its lock while a cut
// unwinds.
void PowerCutFiles::unlock(int, const QString &lockPath)
{
    m_locks.erase(lockPath);
}
