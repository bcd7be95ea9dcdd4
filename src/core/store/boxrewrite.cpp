// Writing a box's file anew: compaction and replacing every entry at once. Both write a new
// file beside the data file, sync it, rename it over the data file and sync the folder, so a
// failure or a power cut at any point leaves the old file or the new one, whole.

#include "store/box.h"

#include "store/boxgeneration.h"
#include "common/log.h"
#include "store/bytes.h"
#include "store/fileops.h"
#include "store/storefiles.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr int kCompactionBuffer = 64000;

using fileops::sysError;

} // namespace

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

int Box::createCompactionFile(const QString &failure)
{
    // Opened for reading too: after the rename this descriptor becomes the box's own, so no
    // reopen can fail once the data file has been replaced.
    const int out = m_files.open(QFile::encodeName(m_compactPath), O_RDWR | O_CREAT | O_TRUNC);
    if (out < 0)
        throw AppError(sysError(failure, errno));
    return out;
}

void Box::swapInCompactionFile(int out, const QString &failure)
{
    swapInFile(out, QFile::encodeName(m_compactPath), failure);
}

void Box::swapInFile(int out, const QByteArray &from, const QString &failure)
{
    int err = 0;
    if (m_files.syncData(out) != 0)
        err = errno;
    // The swap: after the rename the new file is the data file; syncing the folder makes the
    // rename itself survive a power cut.
    else if (m_files.rename(from, QFile::encodeName(m_dataPath)) != 0)
        err = errno;
    if (err) {
        m_files.close(out);
        m_files.unlink(from);
        throw AppError(sysError(failure, err));
    }
    m_files.syncDirectory(QFile::encodeName(m_dir));
    m_files.close(m_fd);
    m_fd = out;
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

    const qint64 fileSize = m_files.size(m_fd);
    if (fileSize < 0)
        throw AppError(sysError(QStringLiteral("Could not compact box"), errno));
    const QString failure = QStringLiteral("Could not compact box");

    // The live frames, in the order of their offsets (frames are appended in file order), are
    // copied from memory into one new block, which is both the new file and what memory holds.
    qint64 liveBytes = 0;
    for (const Frame &f : m_frames) {
        if (!f.live)
            continue;
        if (f.offset + qint64(f.length) > fileSize)
            throw AppError(QStringLiteral("Could not compact box: Unexpected EOF."));
        liveBytes += f.length;
    }
    Chunk chunk;
    chunk.data = allocateHeldBlock(liveBytes);
    chunk.capacity = liveBytes;
    std::vector<Frame> kept;
    kept.reserve(m_entries.size());
    std::vector<size_t> oldIndex;
    oldIndex.reserve(m_entries.size());
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const Frame &f = m_frames[i];
        if (!f.live)
            continue;
        char *at = chunk.data.get() + chunk.size;
        std::memcpy(at, f.bytes, f.length);
        kept.push_back(Frame{chunk.size, at, f.length, true});
        oldIndex.push_back(i);
        chunk.size += f.length;
    }

    const int out = createCompactionFile(failure);
    int err = 0;
    for (qint64 written = 0; written < chunk.size;) {
        const qint64 n = std::min<qint64>(kCompactionBuffer, chunk.size - written);
        if (!fileops::writeAll(m_files, out, chunk.data.get() + written, n, written, &err)) {
            m_files.close(out);
            m_files.unlink(QFile::encodeName(m_compactPath));
            throw AppError(sysError(failure, err));
        }
        written += n;
    }
    swapInCompactionFile(out, failure);

    // Entries and cached values move with their frames.
    std::vector<quint32> newIndex(m_frames.size());
    for (size_t i = 0; i < kept.size(); ++i)
        newIndex[oldIndex[i]] = quint32(i);
    for (auto &[key, entry] : m_entries)
        entry.frame = newIndex[entry.frame];
    std::unordered_map<size_t, Value> cached;
    std::deque<size_t> order;
    for (size_t i = 0; i < kept.size(); ++i) {
        auto hit = m_cached.find(oldIndex[i]);
        if (hit != m_cached.end()) {
            cached.emplace(i, std::move(hit->second));
            order.push_back(i);
        }
    }
    m_cached.swap(cached);
    m_cacheOrder.swap(order);
    m_frames = std::move(kept);
    m_chunks.clear();
    m_chunks.push_back(std::move(chunk));
    m_end = liveBytes;
    m_obsolete = 0;
}

std::vector<quint32> Box::replaceAll(std::vector<Value> values)
{
    checkOpen();
    if (values.size() > size_t(BoxKey::kMaxIntKey) + 1)
        throw AppError(QStringLiteral("Box %1 has run out of auto-increment keys.").arg(m_name));

    // Encode everything first: a value that cannot be written fails before any file is touched.
    ByteWriter w(m_registry, 4096);
    std::vector<quint32> lengths;
    lengths.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const qsizetype start = w.size();
        encodeChecked(w, BoxKey(quint32(i)), &values[i]);
        lengths.push_back(quint32(w.size() - start));
    }

    const QString failure = QStringLiteral("Cannot write to box %1").arg(m_name);
    const int out = createCompactionFile(failure);
    int err = 0;
    if (!fileops::writeAll(m_files, out, w.buffer().constData(), w.size(), 0, &err)) {
        m_files.close(out);
        m_files.unlink(QFile::encodeName(m_compactPath));
        throw AppError(sysError(failure, err));
    }
    swapInCompactionFile(out, failure);

    HeldBlock block = allocateHeldBlock(w.size());
    std::memcpy(block.get(), w.buffer().constData(), size_t(w.size()));
    std::vector<std::pair<HeldBlock, qint64>> blocks;
    blocks.emplace_back(std::move(block), w.size());
    adoptFrames(std::move(blocks), lengths);
    std::vector<quint32> addedKeys(values.size());
    for (size_t i = 0; i < addedKeys.size(); ++i)
        addedKeys[i] = quint32(i);
    return addedKeys;
}

void Box::swapIn(BoxGeneration generation)
{
    checkOpen();
    if (!generation.isWritten() || generation.m_files != &m_files)
        throw AppError(QStringLiteral("Cannot write to box %1: the new contents were not written beside it.").arg(m_name));
    const QString failure = QStringLiteral("Cannot write to box %1").arg(m_name);
    const int out = std::exchange(generation.m_fd, -1);
    // The file was synced when it was written; the rename and the folder are synced here.
    swapInFile(out, QFile::encodeName(generation.m_path), failure);
    std::vector<std::pair<HeldBlock, qint64>> blocks;
    blocks.reserve(generation.m_blocks.size());
    for (BoxGeneration::Block &b : generation.m_blocks)
        blocks.emplace_back(std::move(b.data), b.size);
    adoptFrames(std::move(blocks), generation.m_lengths);
}

// The data file now holds exactly these frames, keys 0 .. n - 1 in order: memory follows.
void Box::adoptFrames(std::vector<std::pair<HeldBlock, qint64>> blocks, const std::vector<quint32> &lengths)
{
    const size_t n = lengths.size();
    // The keys that changed: every old one, and the new ones the old contents lacked. Old keys
    // 0 .. k - 1 (what a catalogue leaves) need no search.
    QList<BoxKey> changedKeys = keys();
    const bool oldDense = m_entries.empty()
        || (m_entries.back().first.isInt() && qsizetype(m_entries.back().first.toInt()) + 1 == qsizetype(m_entries.size()));
    Entries old;
    old.swap(m_entries);
    clearCache();
    m_chunks.clear();
    for (auto &[data, size] : blocks) {
        Chunk chunk;
        chunk.data = std::move(data);
        chunk.size = size;
        chunk.capacity = size;
        m_chunks.push_back(std::move(chunk));
    }
    m_frames.clear();
    m_frames.reserve(n);
    m_entries.reserve(n);
    qint64 offset = 0;
    size_t chunk = 0;
    qint64 inChunk = 0;
    for (size_t i = 0; i < n; ++i) {
        while (chunk < m_chunks.size() && inChunk + qint64(lengths[i]) > m_chunks[chunk].size) {
            ++chunk;
            inChunk = 0;
        }
        const BoxKey key{quint32(i)};
        m_entries.emplace_back(key, Entry{i});
        m_frames.push_back(Frame{offset, m_chunks[chunk].data.get() + inChunk, lengths[i], true});
        offset += lengths[i];
        inChunk += lengths[i];
        const bool wasThere = oldDense ? i < old.size()
                                       : std::binary_search(old.cbegin(), old.cend(), std::pair<BoxKey, Entry>(key, Entry{0}),
                                                            [](const auto &a, const auto &b) { return a.first < b.first; });
        if (!wasThere)
            changedKeys.append(key);
    }
    m_end = offset;
    m_obsolete = 0;
    m_nextKey = qint64(n);
    ++m_wholeReplacements;
    emit changed(changedKeys);
}
