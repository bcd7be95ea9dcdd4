// Opening a box: the files, the lock, reading the frames, and setting aside what cannot be used.

#include "store/box.h"

#include "common/log.h"
#include "store/bytes.h"
#include "store/crc32.h"
#include "store/fileops.h"
#include "store/frame.h"
#include "store/recordadapter.h"
#include "store/storefiles.h"
#include "store/textcache.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <fcntl.h>

using fileops::sysError;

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
        fileops::makePath(m_files, m_dir);

        // The lock comes first, so two processes never repair or restore the same files.
        m_lockFd = m_files.lockExclusively(m_lockPath, m_name);
        // A new generation that was never swapped in is of no use.
        m_files.unlink(QFile::encodeName(generationPath()));

        if (m_files.exists(dataPath)) {
            m_files.unlink(compactPath);
        } else if (m_files.exists(compactPath)) {
            blog(QStringLiteral("Restoring compacted file."));
            if (m_files.rename(compactPath, dataPath) != 0)
                throw AppError(sysError(QStringLiteral("Cannot restore the compacted file of box %1").arg(m_name), errno));
            m_files.syncDirectory(QFile::encodeName(m_dir));
            m_report.restoredCompactionFile = true;
        }
        const bool created = !m_files.exists(dataPath);
        m_fd = m_files.open(dataPath, O_RDWR | O_CREAT);
        if (m_fd < 0)
            throw AppError(sysError(QStringLiteral("Cannot open box %1").arg(m_name), errno));
        // A synced frame in a file whose name was never synced could still vanish.
        if (created)
            m_files.syncDirectory(QFile::encodeName(m_dir));
    } else {
        m_fd = m_files.open(dataPath, O_RDONLY);
        if (m_fd < 0 && errno == ENOENT && m_options.missingIsEmpty)
            return;
        if (m_fd < 0)
            throw AppError(sysError(QStringLiteral("Cannot open %1").arg(m_dataPath), errno));
    }

    const char *data = readFrames();
    if (m_options.readOnly) {
        m_files.close(m_fd);
        m_fd = -1;
        // What opening would read back after damage, read here in memory only: a look at the
        // file shows the entries the program will have.
        if (m_report.validBytes < m_report.fileBytes) {
            const qint64 found = m_report.fileBytes;
            const qint64 cutAt = m_report.validBytes;
            const QByteArray tail(data + cutAt, found - cutAt);
            const TailFrames back = intactFramesOf(tail);
            m_report.recoveredFrames = qint64(back.frames.size());
            m_report.recoveredKeys = back.keys;
            m_report.lostFrames = back.lost;
            if (!back.frames.empty()) {
                QByteArray bytes(data, cutAt);
                for (const auto &[offset, length] : back.frames)
                    bytes.append(tail.constData() + offset, length);
                forgetLoaded();
                Chunk chunk;
                chunk.data = allocateHeldBlock(bytes.size());
                std::memcpy(chunk.data.get(), bytes.constData(), size_t(bytes.size()));
                chunk.size = chunk.capacity = bytes.size();
                m_chunks.push_back(std::move(chunk));
                applyFrames(m_chunks.back().data.get(), bytes.size());
                m_end = m_report.validBytes;
            }
            m_report.fileBytes = found;
            m_report.validBytes = cutAt;
        }
        return;
    }
    if (m_report.validBytes < m_report.fileBytes) {
        const qint64 found = m_report.fileBytes;
        const qint64 cutAt = m_report.validBytes;
        const qint64 recovered = cutDamagedTail(data);
        // The intact frames after the damage are in the file again: read it as it is now.
        if (recovered > 0) {
            forgetLoaded();
            data = readFrames();
        }
        // The report tells of the file as found.
        m_report.fileBytes = found;
        m_report.validBytes = cutAt;
    }
    if (!m_otherTypeFrames.empty())
        leaveOutOtherTypes(data);
}

const char *Box::readFrames()
{
    const qint64 size = m_files.size(m_fd);
    if (size < 0)
        throw AppError(sysError(QStringLiteral("Cannot read box %1").arg(m_name), errno));
    m_report.fileBytes = size;
    // The file is read once into memory; reads are served from these bytes from then on. A large
    // one is mapped with its pages brought in now, under the lock that keeps anyone else from
    // cutting it; read-only opening holds no lock, so it copies.
    Chunk chunk;
    qint64 got = 0;
    if (!m_options.readOnly && size >= kMapFrom)
        chunk.mapped = m_files.view(m_fd, size);
    if (chunk.mapped) {
        got = size;
    } else {
        chunk.data = allocateHeldBlock(size);
        while (got < size) {
            const ssize_t n = m_files.pread(m_fd, chunk.data.get() + got, size_t(size - got), got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw AppError(sysError(m_options.readOnly ? QStringLiteral("Cannot read %1").arg(m_dataPath)
                                                           : QStringLiteral("Cannot read box %1").arg(m_name),
                                        errno));
            // Without the lock (read-only) the owner may cut the file while we read.
            if (n == 0)
                break;
            got += n;
        }
    }
    chunk.size = got;
    chunk.capacity = got;
    m_report.fileBytes = got;
    const char *data = chunk.mapped ? chunk.mapped->data() : chunk.data.get();
    m_chunks.push_back(std::move(chunk));
    applyFrames(data, got);
    m_end = m_report.validBytes;
    // A cut tail is not part of the box: the next write lands where it began.
    m_chunks.back().size = m_end;
    m_chunks.back().capacity = m_end;
    return data;
}

void Box::forgetLoaded()
{
    m_entries = Entries();
    m_frames = std::vector<Frame>();
    m_otherTypeFrames.clear();
    m_chunks.clear();
    clearCache();
    m_obsolete = 0;
    m_report.frames = 0;
    m_report.otherTypeFrames = 0;
}

qint64 Box::cutDamagedTail(const char *data)
{
    blog(QStringLiteral("Recovering corrupted box."));
    // The cut bytes may hold whole frames after a damaged one: they go to a file of their own
    // first, and only once that file is safely stored is the data file cut.
    const QByteArray tail(data + m_report.validBytes, m_report.fileBytes - m_report.validBytes);
    m_report.tailSavedTo = fileops::saveAside(m_files, m_dir, m_name + QStringLiteral(".cut"), tail);
    blog(QStringLiteral("Saved the %1 bytes cut from box %2 to %3.").arg(tail.size()).arg(m_name, m_report.tailSavedTo));
    // Every frame after the damage that is whole (its checksum holds and it decodes) goes back
    // at once, in its order, so later versions of a key still win; what cannot be read is
    // counted, never guessed at.
    const TailFrames found = intactFramesOf(tail);
    m_report.recoveredFrames = qint64(found.frames.size());
    m_report.lostFrames = found.lost;
    m_report.recoveredKeys = found.keys;
    if (!found.frames.empty()) {
        // The repaired file is written beside the box and renamed over it, as a compaction
        // is: a power cut leaves the damaged file (repaired again at the next opening) or the
        // repaired one, never a cut file whose lost frames only the side file holds.
        QByteArray repaired(data, m_report.validBytes);
        for (const auto &[offset, length] : found.frames)
            repaired.append(tail.constData() + offset, length);
        const QString failure = QStringLiteral("Cannot repair box %1").arg(m_name);
        const int out = createCompactionFile(failure);
        int err = 0;
        if (!fileops::writeAll(m_files, out, repaired.constData(), repaired.size(), 0, &err)) {
            m_files.close(out);
            m_files.unlink(QFile::encodeName(m_compactPath));
            throw AppError(sysError(failure, err));
        }
        swapInCompactionFile(out, failure);
        m_end = repaired.size();
    } else {
        if (m_files.truncate(m_fd, m_report.validBytes) != 0)
            throw AppError(sysError(QStringLiteral("Cannot repair box %1").arg(m_name), errno));
        // Synced, so a power cut cannot bring the tail back to be set aside a second time.
        m_files.syncData(m_fd);
    }
    blog(QStringLiteral("Box %1: recovered %2 frames (%3 entries) after the damage; %4 could not be read.")
             .arg(m_name)
             .arg(m_report.recoveredFrames)
             .arg(m_report.recoveredKeys)
             .arg(m_report.lostFrames));
    return m_report.recoveredFrames;
}

Box::TailFrames Box::intactFramesOf(const QByteArray &tail) const
{
    TailFrames out;
    std::set<BoxKey> keys;
    const char *bytes = tail.constData();
    const qint64 size = tail.size();
    // A whole frame at `pos`, its length, or 0.
    auto frameAt = [&](qint64 pos) -> qint64 {
        if (size - pos < 10)
            return 0;
        const char *p = bytes + pos;
        const qint64 length = qFromLittleEndian<quint32>(p);
        const quint8 kind = quint8(p[4]);
        const qint64 keyEnd = kind == boxframe::kIntKey ? 9 : kind == boxframe::kTextKey ? 6 + quint8(p[5]) : -1;
        if (keyEnd < 0 || length > size - pos || length < keyEnd + 4)
            return 0;
        if (crc32Ieee(p, length - 4) != qFromLittleEndian<quint32>(p + length - 4))
            return 0;
        // Checked as opening checks it: a frame that would fail the opening stays out.
        try {
            ByteReader r(p + 4, qsizetype(length) - 8, m_registry, m_options.genericRecords);
            DecodeBudget budget(quint32(length), m_options.genericRecords);
            r.limitDecoding(&budget);
            const BoxKey key = boxframe::readKey(r);
            if (r.remaining() > 0) {
                checkStoredValue(r);
                if (r.remaining() != 0)
                    return 0;
                keys.insert(key);
            }
        } catch (const std::exception &) {
            return 0;
        }
        return length;
    };
    // How many frames a stretch that cannot be read held, as far as the lengths that survive
    // in it tell: at least one.
    auto framesIn = [&](qint64 from, qint64 to) {
        qint64 count = 0;
        for (qint64 at = from; at < to;) {
            ++count;
            if (to - at < 4)
                break;
            const qint64 length = qFromLittleEndian<quint32>(bytes + at);
            if (length < 8 || at + length > to)
                break;
            at += length;
        }
        return std::max<qint64>(count, 1);
    };
    for (qint64 pos = 0; pos < size;) {
        if (const qint64 length = frameAt(pos)) {
            out.frames.emplace_back(pos, length);
            pos += length;
            continue;
        }
        const qint64 from = pos;
        while (pos < size && !frameAt(pos))
            ++pos;
        out.lost += framesIn(from, pos);
    }
    out.keys = qint64(keys.size());
    return out;
}

void Box::leaveOutOtherTypes(const char *data)
{
    QByteArray frames;
    for (const Frame &f : m_otherTypeFrames)
        frames.append(data + f.offset, f.length);
    m_report.otherTypeSavedTo = fileops::saveAside(m_files, m_dir, m_name + QStringLiteral(".wrongtype"), frames);
    blog(QStringLiteral("Saved %1 frames left out of box %2 to %3.").arg(m_otherTypeFrames.size()).arg(m_name, m_report.otherTypeSavedTo));
    m_otherTypeFrames.clear();
    // They count as obsolete frames, so compaction writes the data file without them.
    try {
        compact();
    } catch (const std::exception &e) {
        // The box is usable: the frames stay left out and are set aside again at the next opening.
        blog(QStringLiteral("Compaction of box %1 failed: %2").arg(m_name, errorText(e)));
    }
}

void Box::applyFrames(const char *data, qint64 size)
{
    // Counted first, so the frame table is sized once instead of growing by copies.
    size_t count = 0;
    for (qint64 at = 0; size - at >= 4;) {
        const quint32 length = qFromLittleEndian<quint32>(data + at);
        if (length < 8 || qint64(length) - 4 > size - at - 4)
            break;
        ++count;
        at += length;
    }
    m_frames.reserve(m_frames.size() + count);
    m_entries.reserve(m_entries.size() + count);
    bool sorted = true; // keys met in ascending order so far (a box filled by add)
    qint64 pos = 0;
    qint64 highest = -1;
    const int recordTag = m_recordType ? BoxTag::RecordBase + *m_recordType : -1; // -1: any value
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
        DecodeBudget budget(length, m_options.genericRecords);
        r.limitDecoding(&budget);
        std::optional<BoxKey> key = boxframe::readKey(r);
        const bool deletion = r.remaining() == 0;

        // A typed box is read with its type everywhere: a value of another type would make every
        // read of the box fail, so it is left out (and set aside) like a damaged entry.
        if (!deletion && recordTag >= 0 && quint8(*r.position()) != recordTag) {
            blog(QStringLiteral("Box %1 holds a value of another type under key %2 (frame at offset %3); left out.")
                     .arg(m_name, key->toString())
                     .arg(pos));
            m_frames.push_back(Frame{pos, frame, length, false});
            m_otherTypeFrames.push_back(Frame{pos, frame, length, false});
            ++m_obsolete;
            ++m_report.otherTypeFrames;
            ++m_report.frames;
            pos += length;
            continue;
        }

        if (!deletion) {
            // Checked in full, then dropped: values are decoded again when read.
            checkStoredValue(r);
            if (r.remaining() != 0)
                throw AppError(QStringLiteral("Frame of box %1 at offset %2 has %3 bytes after its value.")
                                   .arg(m_name)
                                   .arg(pos)
                                   .arg(r.remaining()));
        }

        const size_t frameIndex = m_frames.size();
        m_frames.push_back(Frame{pos, frame, length, false});
        if (!deletion && key->isInt() && qint64(key->toInt()) > highest)
            highest = key->toInt();
        // Every frame's key in file order for now; indexLoadedFrames keeps the last of each key.
        sorted = sorted && (m_entries.empty() || !(*key < m_entries.back().first));
        m_entries.emplace_back(std::move(*key), Entry{deletion ? frameIndex | kDeletionFrame : frameIndex});
        ++m_report.frames;
        pos += length;
    }
    indexLoadedFrames(sorted);
    m_report.validBytes = pos;
    m_report.obsoleteFrames = m_obsolete;
    m_nextKey = highest + 1;
}

void Box::indexLoadedFrames(bool sorted)
{
    auto frameOf = [](const std::pair<BoxKey, Entry> &e) { return e.second.frame & ~kDeletionFrame; };
    // Random keys (sale ids) are sorted once here rather than placed one by one; frames of one
    // key stay in file order.
    if (!sorted) {
        std::sort(m_entries.begin(), m_entries.end(), [&frameOf](const auto &a, const auto &b) {
            if (a.first < b.first)
                return true;
            if (b.first < a.first)
                return false;
            return frameOf(a) < frameOf(b);
        });
    }
    // Of each key's frames the last one decides; every frame after a value replaced it.
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size();) {
        size_t end = i + 1;
        while (end < m_entries.size() && m_entries[end].first == m_entries[i].first)
            ++end;
        for (size_t j = i + 1; j < end; ++j) {
            if (!(m_entries[j - 1].second.frame & kDeletionFrame))
                ++m_obsolete;
        }
        if (!(m_entries[end - 1].second.frame & kDeletionFrame)) {
            m_frames[m_entries[end - 1].second.frame].live = true;
            if (kept != end - 1)
                m_entries[kept] = std::move(m_entries[end - 1]);
            ++kept;
        }
        i = end;
    }
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(kept), m_entries.end());
    if (m_entries.capacity() > m_entries.size() + m_entries.size() / 8)
        m_entries.shrink_to_fit();
}

void Box::checkStoredValue(ByteReader &r) const
{
    r.checkValue();
}
