#include "store/box.h"

#include "store/textcache.h"

#include "common/log.h"
#include "store/bytes.h"
#include "store/crc32.h"
#include "store/fileops.h"
#include "store/frame.h"
#include "store/recordadapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <set>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCompactionBuffer = 64000;

using fileops::sysError;
using fileops::syncDirectory;
using fileops::writeAll;

} // namespace

Box::Box(QString dir, QString name, const RecordRegistry *registry, std::optional<quint8> recordType, Options options)
    : m_dir(std::move(dir)), m_name(std::move(name)), m_registry(registry), m_recordType(recordType), m_options(options)
{
    m_dataPath = m_dir + u'/' + m_name + dataExtension();
    m_compactPath = m_dir + u'/' + m_name + compactionExtension();
    m_lockPath = m_dir + u'/' + m_name + lockExtension();
}

Box::~Box()
{
    close();
}

std::unique_ptr<Box> Box::open(const QString &dir, const QString &name, const RecordRegistry *registry,
                               std::optional<quint8> recordType)
{
    return open(dir, name, registry, recordType, Options{});
}

std::unique_ptr<Box> Box::open(const QString &dir, const QString &name, const RecordRegistry *registry,
                               std::optional<quint8> recordType, Options options)
{
    std::unique_ptr<Box> box(new Box(dir, name.toLower(), registry, recordType, options));
    try {
        box->load();
    } catch (...) {
        box->close();
        throw;
    }
    return box;
}

void Box::load()
{
    const QByteArray dataPath = QFile::encodeName(m_dataPath);
    const QByteArray compactPath = QFile::encodeName(m_compactPath);

    if (!m_options.readOnly) {
        if (!QFileInfo::exists(m_dir)) {
            if (!QDir().mkpath(m_dir))
                throw AppError(QStringLiteral("Cannot create the folder %1.").arg(m_dir));
            syncDirectory(QFileInfo(QDir::cleanPath(m_dir)).path());
        }

        // The lock comes first, so two processes never repair or restore the same files.
        lockExclusively();

        struct stat st;
        if (::stat(dataPath.constData(), &st) == 0) {
            ::unlink(compactPath.constData());
        } else if (::stat(compactPath.constData(), &st) == 0) {
            blog(QStringLiteral("Restoring compacted file."));
            if (::rename(compactPath.constData(), dataPath.constData()) != 0)
                throw AppError(sysError(QStringLiteral("Cannot restore the compacted file of box %1").arg(m_name), errno));
            syncDirectory(m_dir);
            m_report.restoredCompactionFile = true;
        }
        const bool created = ::stat(dataPath.constData(), &st) != 0;
        m_fd = ::open(dataPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw AppError(sysError(QStringLiteral("Cannot open box %1").arg(m_name), errno));
        // A synced frame in a file whose name was never synced could still vanish.
        if (created)
            syncDirectory(m_dir);
    } else {
        m_fd = ::open(dataPath.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw AppError(sysError(QStringLiteral("Cannot open %1").arg(m_dataPath), errno));
    }

    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        throw AppError(sysError(QStringLiteral("Cannot read box %1").arg(m_name), errno));
    const qint64 size = st.st_size;
    m_report.fileBytes = size;
    if (size > 0 && m_options.readOnly) {
        // Without the lock the owner may cut the file while we read; a mapping would then fault.
        QByteArray copy(size, Qt::Uninitialized);
        qint64 got = 0;
        while (got < size) {
            const ssize_t n = ::pread(m_fd, copy.data() + got, size_t(size - got), got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw AppError(sysError(QStringLiteral("Cannot read %1").arg(m_dataPath), errno));
            if (n == 0)
                break;
            got += n;
        }
        m_report.fileBytes = got;
        applyFrames(copy.constData(), got);
    } else if (size > 0) {
        void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (map == MAP_FAILED)
            throw AppError(sysError(QStringLiteral("Cannot read box %1").arg(m_name), errno));
        ::madvise(map, size_t(size), MADV_SEQUENTIAL);
        try {
            applyFrames(static_cast<const char *>(map), size);
        } catch (...) {
            ::munmap(map, size_t(size));
            throw;
        }
        ::munmap(map, size_t(size));
    }
    m_end = m_report.validBytes;

    if (m_report.validBytes < m_report.fileBytes && !m_options.readOnly) {
        blog(QStringLiteral("Recovering corrupted box."));
        if (::ftruncate(m_fd, m_report.validBytes) != 0)
            throw AppError(sysError(QStringLiteral("Cannot repair box %1").arg(m_name), errno));
        ::fdatasync(m_fd);
    }
    if (m_options.readOnly) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void Box::lockExclusively()
{
    m_lockFd = fileops::lockExclusively(m_lockPath, m_name);
}

void Box::applyFrames(const char *data, qint64 size)
{
    qint64 pos = 0;
    qint64 highest = -1;
    TextCache texts;
    while (size - pos >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(data + pos);
        if (length < 8 || qint64(length) - 4 > size - pos - 4)
            break;
        const char *frame = data + pos;
        const quint32 stored = qFromLittleEndian<quint32>(frame + length - 4);
        if (crc32Ieee(frame, length - 4) != stored)
            break;

        // The checksum holds, so anything undecodable below is a real error, not a torn write.
        ByteReader r(frame + 4, qsizetype(length) - 8, m_registry, m_options.genericRecords);
        r.shareTexts(&texts);
        std::optional<BoxKey> key = boxframe::readKey(r);
        const bool deletion = r.remaining() == 0;
        std::optional<Value> value;
        if (!deletion) {
            value = r.value();
            if (r.remaining() != 0)
                throw AppError(QStringLiteral("Frame of box %1 at offset %2 has %3 bytes after its value.")
                                   .arg(m_name).arg(pos).arg(r.remaining()));
        }

        const size_t frameIndex = m_frames.size();
        m_frames.push_back(Frame{pos, length, nullptr});
        // Files written by add hold ascending keys: a key past the last one needs no search.
        const bool pastLast = m_entries.empty() || m_entries.rbegin()->first < *key;
        auto it = pastLast ? m_entries.end() : m_entries.find(*key);
        if (it != m_entries.end()) {
            m_frames[it->second.frame].node = nullptr;
            ++m_obsolete;
        }
        if (deletion) {
            if (it != m_entries.end())
                m_entries.erase(it);
        } else {
            if (key->isInt() && qint64(key->toInt()) > highest)
                highest = key->toInt();
            if (it != m_entries.end()) {
                it->second.value = std::move(*value);
                it->second.frame = frameIndex;
            } else {
                it = m_entries.emplace_hint(pastLast ? m_entries.end() : it, std::move(*key), Entry{std::move(*value), frameIndex});
            }
            m_frames[frameIndex].node = &*it;
        }
        ++m_report.frames;
        pos += length;
    }
    m_report.validBytes = pos;
    m_report.obsoleteFrames = m_obsolete;
    m_nextKey = highest + 1;
}

const Value *Box::getValue(const BoxKey &key) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second.value;
}

QList<BoxKey> Box::keys() const
{
    QList<BoxKey> out;
    out.reserve(qsizetype(m_entries.size()));
    for (const auto &[key, entry] : m_entries)
        out.append(key);
    return out;
}

std::optional<BoxKey> Box::keyAt(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return std::nullopt;
    auto it = m_entries.begin();
    std::advance(it, index);
    return it->first;
}

void Box::checkOpen() const
{
    if (m_options.readOnly)
        throw AppError(QStringLiteral("Box %1 was opened read-only.").arg(m_name));
    if (m_fd < 0)
        throw AppError(QStringLiteral("Box %1 has already been closed.").arg(m_name));
}

void Box::checkValue(const Value &value) const
{
    // A typed box holds records of its type only: anything else would make every typed read
    // of the box fail.
    if (!m_recordType)
        return;
    const auto *rec = std::get_if<RecordValue>(&value.v);
    if (!rec)
        throw AppError(QStringLiteral("Box %1 holds records of type %2 only.").arg(m_name).arg(*m_recordType));
    if (rec->typeId != *m_recordType)
        throw AppError(QStringLiteral("Box %1 holds records of type %2, not %3.").arg(m_name).arg(*m_recordType).arg(rec->typeId));
}

void Box::put(const BoxKey &key, Value value)
{
    std::vector<Change> changes;
    changes.push_back(Change{key, std::move(value)});
    write(std::move(changes));
}

void Box::putAll(std::vector<std::pair<BoxKey, Value>> entries)
{
    std::vector<Change> changes;
    changes.reserve(entries.size());
    for (auto &[k, v] : entries)
        changes.push_back(Change{std::move(k), std::move(v)});
    write(std::move(changes));
}

quint32 Box::add(Value value)
{
    checkKeysLeft(1);
    const quint32 key = quint32(m_nextKey);
    std::vector<Change> changes;
    changes.push_back(Change{BoxKey(key), std::move(value)});
    write(std::move(changes));
    return key;
}

void Box::checkKeysLeft(size_t count) const
{
    // Wrapping around would overwrite the entry under key 0.
    if (m_nextKey + qint64(count) - 1 > BoxKey::kMaxIntKey)
        throw AppError(QStringLiteral("Box %1 has run out of auto-increment keys.").arg(m_name));
}

std::vector<quint32> Box::addAll(std::vector<Value> values)
{
    checkKeysLeft(values.size());
    std::vector<quint32> keys;
    std::vector<Change> changes;
    keys.reserve(values.size());
    changes.reserve(values.size());
    quint32 key = quint32(m_nextKey);
    for (Value &v : values) {
        keys.push_back(key);
        changes.push_back(Change{BoxKey(key++), std::move(v)});
    }
    write(std::move(changes));
    return keys;
}

void Box::deleteKey(const BoxKey &key)
{
    deleteAll({key});
}

void Box::deleteAll(const QList<BoxKey> &keys)
{
    std::vector<Change> changes;
    std::set<BoxKey> seen;
    for (const BoxKey &k : keys) {
        if (containsKey(k) && seen.insert(k).second)
            changes.push_back(Change{k, std::nullopt});
    }
    write(std::move(changes));
}

void Box::deleteAt(int index)
{
    const auto key = keyAt(index);
    if (!key)
        throw AppError(QStringLiteral("Index %1 is out of range for box %2.").arg(index).arg(m_name));
    deleteKey(*key);
}

void Box::write(std::vector<Change> changes)
{
    checkOpen();
    if (changes.empty())
        return;

    // Encode everything first: a value that cannot be written fails before the file is touched.
    ByteWriter w(m_registry, 4096);
    std::vector<std::pair<qint64, quint32>> placed;
    placed.reserve(changes.size());
    for (const Change &c : changes) {
        if (c.value)
            checkValue(*c.value);
        const qsizetype start = w.size();
        boxframe::encode(w, c.key, c.value ? &*c.value : nullptr);
        placed.emplace_back(m_end + start, quint32(w.size() - start));
    }

    appendDurably(w.buffer());
    m_end += w.size();

    QList<BoxKey> changedKeys;
    changedKeys.reserve(qsizetype(changes.size()));
    for (size_t i = 0; i < changes.size(); ++i) {
        Change &c = changes[i];
        const size_t frameIndex = m_frames.size();
        m_frames.push_back(Frame{placed[i].first, placed[i].second, nullptr});
        auto it = m_entries.find(c.key);
        if (it != m_entries.end()) {
            m_frames[it->second.frame].node = nullptr;
            ++m_obsolete;
        }
        if (!c.value) {
            // A deletion frame is obsolete from the moment it is written.
            if (it != m_entries.end())
                m_entries.erase(it);
        } else {
            if (c.key.isInt() && qint64(c.key.toInt()) >= m_nextKey)
                m_nextKey = qint64(c.key.toInt()) + 1;
            if (it != m_entries.end()) {
                it->second.value = std::move(*c.value);
                it->second.frame = frameIndex;
            } else {
                it = m_entries.emplace(c.key, Entry{std::move(*c.value), frameIndex}).first;
            }
            m_frames[frameIndex].node = &*it;
        }
        changedKeys.append(c.key);
    }

    maybeCompact();
    emit changed(changedKeys);
}

void Box::appendDurably(const QByteArray &buffer)
{
    int err = 0;
    if (!writeAll(m_fd, buffer.constData(), buffer.size(), m_end, &err) || ::fdatasync(m_fd) != 0) {
        if (!err)
            err = errno;
        // Put the file back as it was; the in-memory entries were not touched yet.
        (void)::ftruncate(m_fd, m_end);
        throw AppError(sysError(QStringLiteral("Cannot write to box %1").arg(m_name), err));
    }
}

void Box::maybeCompact()
{
    const qint64 live = qint64(m_entries.size());
    if (m_obsolete > m_options.compactionMinObsolete
        && (live == 0 || double(m_obsolete) / double(live) > m_options.compactionRatio)) {
        try {
            compact();
        } catch (const std::exception &e) {
            // The write itself succeeded; a failed compaction leaves the data file as it was.
            blog(QStringLiteral("Compaction of box %1 failed: %2").arg(m_name, errorText(e)));
        }
    }
}

void Box::compact()
{
    checkOpen();
    if (m_compacting)
        return;
    m_compacting = true;
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard{m_compacting};

    const QByteArray compactPath = QFile::encodeName(m_compactPath);
    const QByteArray dataPath = QFile::encodeName(m_dataPath);

    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        throw AppError(sysError(QStringLiteral("Could not compact box"), errno));
    const qint64 fileSize = st.st_size;

    // Opened for reading too: after the rename this descriptor becomes the box's own, so no
    // reopen can fail once the data file has been replaced.
    const int out = ::open(compactPath.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        throw AppError(sysError(QStringLiteral("Could not compact box"), errno));

    const char *map = nullptr;
    if (fileSize > 0) {
        void *m = ::mmap(nullptr, size_t(fileSize), PROT_READ, MAP_SHARED, m_fd, 0);
        if (m == MAP_FAILED) {
            ::close(out);
            ::unlink(compactPath.constData());
            throw AppError(sysError(QStringLiteral("Could not compact box"), errno));
        }
        ::madvise(m, size_t(fileSize), MADV_SEQUENTIAL);
        map = static_cast<const char *>(m);
    }
    auto fail = [&](const QString &message) {
        if (map)
            ::munmap(const_cast<char *>(map), size_t(fileSize));
        ::close(out);
        ::unlink(compactPath.constData());
        throw AppError(message);
    };

    // Frames are appended in file order, so walking them in order copies the live ones in
    // the order of their offsets without sorting.
    std::vector<Frame> kept;
    kept.reserve(m_entries.size());
    std::vector<char> buffer(kCompactionBuffer);
    size_t used = 0;
    qint64 written = 0;
    int err = 0;
    for (const Frame &f : m_frames) {
        if (!f.node)
            continue;
        if (f.offset + qint64(f.length) > fileSize)
            fail(QStringLiteral("Could not compact box: Unexpected EOF."));
        const char *src = map + f.offset;
        quint32 left = f.length;
        while (left > 0) {
            const size_t n = std::min<size_t>(left, buffer.size() - used);
            std::memcpy(buffer.data() + used, src, n);
            used += n;
            src += n;
            left -= quint32(n);
            if (used == buffer.size()) {
                if (!writeAll(out, buffer.data(), qint64(used), written, &err))
                    fail(sysError(QStringLiteral("Could not compact box"), err));
                written += qint64(used);
                used = 0;
            }
        }
        kept.push_back(Frame{0, f.length, f.node});
    }
    if (used > 0) {
        if (!writeAll(out, buffer.data(), qint64(used), written, &err))
            fail(sysError(QStringLiteral("Could not compact box"), err));
        written += qint64(used);
    }
    if (::fdatasync(out) != 0)
        fail(sysError(QStringLiteral("Could not compact box"), errno));
    if (map)
        ::munmap(const_cast<char *>(map), size_t(fileSize));
    map = nullptr;

    // The swap: after the rename the compacted file is the data file; syncing the folder makes
    // the rename itself survive a power cut.
    if (::rename(compactPath.constData(), dataPath.constData()) != 0) {
        const int e = errno;
        ::close(out);
        ::unlink(compactPath.constData());
        throw AppError(sysError(QStringLiteral("Could not compact box"), e));
    }
    syncDirectory(m_dir);
    ::close(m_fd);
    m_fd = out;

    qint64 offset = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        kept[i].offset = offset;
        offset += kept[i].length;
        kept[i].node->second.frame = i;
    }
    m_frames = std::move(kept);
    m_end = offset;
    m_obsolete = 0;
}

void Box::clear()
{
    checkOpen();
    if (::ftruncate(m_fd, 0) != 0 || ::fdatasync(m_fd) != 0)
        throw AppError(sysError(QStringLiteral("Cannot clear box %1").arg(m_name), errno));
    QList<BoxKey> removed = keys();
    m_entries.clear();
    m_frames.clear();
    m_end = 0;
    m_obsolete = 0;
    m_nextKey = 0;
    emit changed(removed);
}

void Box::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::flock(m_lockFd, LOCK_UN);
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}
