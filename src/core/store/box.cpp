/*
 * Serves reads from the held bytes and sends put, add and delete calls down one write path: the
 * changes are encoded together, appended to the file and synced, and only then applied to the
 * index in memory. A key leads to an index entry, the entry to a frame number and the frame to its
 * bytes, which are decoded on request or found already decoded in a small cache. Frames are not
 * edited in place: a replaced one is marked dead and counted. Listeners are told once memory has
 * been updated.
 */
#include "store/box.h"

#include "store/bytes.h"
#include "store/fileops.h"
#include "store/frame.h"
#include "store/storefiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

using fileops::sysError;

// Only the paths are worked out here. Both descriptors stay at -1, so destroying a box that got no
// further touches no file.
Box::Box(QString dir, QString name, const RecordRegistry *registry, std::optional<quint8> recordType, Options options)
    : m_dir(std::move(dir)), m_name(std::move(name)), m_registry(registry), m_recordType(recordType), m_options(options),
      m_files(options.files ? *options.files : StoreFiles::system())
{
    m_dataPath = m_dir + u'/' + m_name + dataExtension();
    m_compactPath = m_dir + u'/' + m_name + compactionExtension();
    m_lockPath = m_dir + u'/' + m_name + lockExtension();
}

Box::~Box()
{
    close();
}

namespace {
// Orders an index entry against a key, for the binary searches of the sorted index.
constexpr auto keyedBefore = [](const auto &entry, const BoxKey &key) { return entry.first < key; };
} // namespace

Box::Entries::const_iterator Box::findEntry(const BoxKey &key) const
{
    // The search yields the first key not below the one asked for, which may be a larger one:
    // among 2, 5 and 9, a search for 6 lands on 9. Hence the equality test.
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), key, keyedBefore);
    return it != m_entries.cend() && it->first == key ? it : m_entries.cend();
}

Box::Entries::iterator Box::findEntry(const BoxKey &key)
{
    return m_entries.begin() + (std::as_const(*this).findEntry(key) - m_entries.cbegin());
}

// The key must not be in the index yet, since an equal one would be inserted a second time.
// Inserting also invalidates iterators into the index.
Box::Entries::iterator Box::insertEntry(const BoxKey &key, Entry entry)
{
    // New keys of add() and of dated ids mostly sort last: the array then only grows at its end.
    const auto at = m_entries.empty() || m_entries.back().first < key
        ? m_entries.end()
        : std::lower_bound(m_entries.begin(), m_entries.end(), key, keyedBefore);
    return m_entries.insert(at, {key, entry});
}

const Value *Box::getValue(const BoxKey &key) const
{
    auto it = findEntry(key);
    if (it == m_entries.end())
        return nullptr;
    const size_t frame = it->second.frame;
    auto hit = m_cached.find(frame);
    if (hit != m_cached.end())
        return &hit->second;
    cache(frame, decode(m_frames[frame], nullptr));
    // This lookup cannot miss, because cache() does not evict the frame it was just given. Map
    // elements do not move when others are added, so the pointer lasts until this one is erased.
    return &m_cached.find(frame)->second;
}

std::optional<Value> Box::value(const BoxKey &key) const
{
    auto it = findEntry(key);
    if (it == m_entries.end())
        return std::nullopt;
    // Unlike getValue(), this returns a copy and leaves the cache as it is, so reading many
    // entries does not push others out.
    return valueOf(it->second.frame, nullptr);
}

std::optional<std::pair<const char *, qsizetype>> Box::encoded(const BoxKey &key) const
{
    auto it = findEntry(key);
    if (it == m_entries.end())
        return std::nullopt;
    return encodedValue(it->second.frame);
}

std::pair<const char *, qsizetype> Box::encodedValue(size_t frame) const
{
    const Frame &f = m_frames[frame];
    // The payload lies between four leading and four trailing bytes: a 30-byte frame gives the
    // reader 22 bytes, starting at offset 4. Once the key is read, the rest is the value.
    ByteReader r(f.bytes + 4, qsizetype(f.length) - 8, m_registry, m_options.genericRecords);
    boxframe::readKey(r);
    // The pointer leads into the held bytes and is not a copy, so it must not be used after
    // clear() has released them.
    return {r.position(), r.remaining()};
}

Value Box::valueOf(size_t frame, TextCache *texts) const
{
    auto hit = m_cached.find(frame);
    if (hit != m_cached.end())
        return hit->second;
    return decode(m_frames[frame], texts);
}

Value Box::decode(const Frame &f, TextCache *texts) const
{
    // The frame passed its checks at opening (or was written here), so this cannot fail on
    // bytes the box accepted.
    ByteReader r(f.bytes + 4, qsizetype(f.length) - 8, m_registry, m_options.genericRecords);
    if (texts)
        r.shareTexts(texts);
    DecodeBudget budget(f.length, m_options.genericRecords);
    r.limitDecoding(&budget);
    boxframe::readKey(r);
    return r.value();
}

void Box::cache(size_t frame, Value value) const
{
    // Eviction follows the order of insertion, not of last use: a cache hit does not move its
    // frame back in the queue.
    m_cached.insert_or_assign(frame, std::move(value));
    m_cacheOrder.push_back(frame);
    while (m_cached.size() > kCachedValues && !m_cacheOrder.empty()) {
        const size_t oldest = m_cacheOrder.front();
        m_cacheOrder.pop_front();
        // An older queue entry for this same frame is dropped without evicting the value just
        // stored.
        if (oldest != frame)
            m_cached.erase(oldest);
    }
    // Indexes already gone from the cache pile up when entries are rewritten often.
    if (m_cacheOrder.size() > 4 * kCachedValues) {
        // forgetCached() leaves its index in the queue, so past 1024 indexes the queue is rebuilt
        // from those still cached, in the same order.
        std::deque<size_t> live;
        for (size_t f : m_cacheOrder) {
            if (m_cached.count(f))
                live.push_back(f);
        }
        m_cacheOrder.swap(live);
    }
}

void Box::forgetCached(size_t frame) const
{
    m_cached.erase(frame);
}

void Box::clearCache() const
{
    m_cached.clear();
    m_cacheOrder.clear();
}

const char *Box::hold(const char *data, qint64 size)
{
    // Frames keep raw pointers into the blocks, so a full block is never enlarged; a new one is
    // started and the rest of the old one stays unused.
    if (m_chunks.empty() || m_chunks.back().capacity - m_chunks.back().size < size) {
        // Blocks grow with the box, so a large box needs few and wastes at most an eighth.
        const qint64 held = heldBytes();
        // With 1 MiB held the next block is 128 KiB; the limits are 64 KiB and 4 MiB, and a larger
        // single write gets a block of exactly its size.
        const qint64 capacity = std::max(size, std::clamp<qint64>(held / 8, 64 * 1024, 4 * 1024 * 1024));
        Chunk chunk;
        chunk.data = allocateHeldBlock(capacity);
        chunk.capacity = capacity;
        m_chunks.push_back(std::move(chunk));
    }
    Chunk &c = m_chunks.back();
    char *at = c.data.get() + c.size;
    std::memcpy(at, data, size_t(size));
    c.size += size;
    return at;
}

qint64 Box::heldBytes() const
{
    qint64 sum = 0;
    for (const Chunk &c : m_chunks)
        sum += c.size;
    return sum;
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
    // The index is a position in key order, so adding or deleting a smaller key shifts it.
    if (index < 0 || index >= int(m_entries.size()))
        return std::nullopt;
    return m_entries[size_t(index)].first;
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

// A key may occur twice: both frames are written, the later value wins and the earlier frame
// counts as obsolete.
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
    // This must come before the narrowing below, because the counter can stand one past the
    // largest key.
    checkKeysLeft(1);
    const quint32 key = quint32(m_nextKey);
    std::vector<Change> changes;
    changes.push_back(Change{BoxKey(key), std::move(value)});
    // The counter is advanced by write() after the append has succeeded, so a failed add uses up
    // no key.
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
    // With the next key at 7, three values take 7, 8 and 9, and the check tests 9. It covers the
    // whole batch before anything is written.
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
        // Absent and repeated keys are dropped: deleting 3, 3 and 8 when only 3 is stored writes
        // one frame. If nothing remains, write() returns without a signal.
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
        // Offsets are those the frames will have in the file: with the end at 1000, frames of 40
        // and 25 bytes are placed at 1000 and 1040.
        const qsizetype start = w.size();
        encodeChecked(w, c.key, c.value ? &*c.value : nullptr);
        placed.emplace_back(m_end + start, quint32(w.size() - start));
    }

    // Nothing in memory has changed up to here, so an exception leaves index, counters and file
    // end as they were.
    appendDurably(w.buffer());
    m_end += w.size();
    const char *held = hold(w.buffer().constData(), w.size());

    QList<BoxKey> changedKeys;
    changedKeys.reserve(qsizetype(changes.size()));
    // This is the old file end, which turns a file offset into one within the held copy: 1040 less
    // 1000 gives held + 40.
    const qint64 base = m_end - w.size();
    for (size_t i = 0; i < changes.size(); ++i) {
        Change &c = changes[i];
        const size_t frameIndex = m_frames.size();
        // A frame starts out dead and is made live only if it stores a value, so deletion frames
        // stay dead.
        m_frames.push_back(Frame{placed[i].first, held + (placed[i].first - base), placed[i].second, false});
        auto it = findEntry(c.key);
        if (it != m_entries.end()) {
            m_frames[it->second.frame].live = false;
            forgetCached(it->second.frame);
            ++m_obsolete;
        }
        if (!c.value) {
            // A deletion frame is obsolete from the moment it is written.
            if (it != m_entries.end())
                m_entries.erase(it);
        } else {
            // An explicit whole-number key pushes the counter past itself: after a put under 41,
            // add() uses 42. Deleting a key does not lower the counter.
            if (c.key.isInt() && qint64(c.key.toInt()) >= m_nextKey)
                m_nextKey = qint64(c.key.toInt()) + 1;
            if (it != m_entries.end())
                it->second.frame = frameIndex;
            else
                insertEntry(c.key, Entry{frameIndex});
            m_frames[frameIndex].live = true;
            // What was just written is likely read next (figures, the screen that saved it).
            if (changes.size() - i <= kCachedValues)
                cache(frameIndex, std::move(*c.value));
        }
        changedKeys.append(c.key);
    }

    // Compaction can renumber frames, so it has to wait until the loop is done with its frame
    // indexes and iterators.
    maybeCompact();
    emit changed(changedKeys);
}

void Box::encodeChecked(ByteWriter &w, const BoxKey &key, const Value *value) const
{
    if (value)
        checkValue(*value);
    // The writer may already hold earlier frames of the same batch, so length and position are
    // measured from here.
    const qsizetype start = w.size();
    boxframe::encode(w, key, value);
    // What could not be read back must not be written: a large frame is decoded once here
    // within the same budget the reader will give it.
    const qsizetype length = w.size() - start;
    if (value && length > DecodeBudget::kAlwaysFits) {
        ByteReader r(w.at(start) + 4, length - 8, m_registry, m_options.genericRecords);
        DecodeBudget budget(length, m_options.genericRecords);
        r.limitDecoding(&budget);
        boxframe::readKey(r);
        try {
            // The decoded value is discarded; what matters is whether decoding throws.
            r.value();
        } catch (const AppError &e) {
            throw AppError(QStringLiteral("Cannot write to box %1 under key %2: %3").arg(m_name, key.toString(), e.message()));
        }
    }
}

void Box::appendDurably(const QByteArray &buffer)
{
    int err = 0;
    // The sync is tried only after a complete write. If the sync fails, err is still 0 and errno
    // has to be read before the truncate can overwrite it.
    if (!fileops::writeAll(m_files, m_fd, buffer.constData(), buffer.size(), m_end, &err) || m_files.syncData(m_fd) != 0) {
        if (!err)
            err = errno;
        // Put the file back as it was; the in-memory entries were not touched yet.
        (void)m_files.truncate(m_fd, m_end);
        throw AppError(sysError(QStringLiteral("Cannot write to box %1").arg(m_name), err));
    }
}

void Box::clear()
{
    checkOpen();
    if (m_files.truncate(m_fd, 0) != 0)
        throw AppError(sysError(QStringLiteral("Cannot clear box %1").arg(m_name), errno));
    // Memory follows the cut file even when the sync fails: the bytes of a mapped file are gone.
    const int syncError = m_files.syncData(m_fd) != 0 ? errno : 0;
    // The keys are collected before the index is emptied, because the signal has to name them.
    QList<BoxKey> removed = keys();
    // Assigning a new vector gives the memory back, which emptying the old one would not.
    m_entries = Entries();
    m_frames = std::vector<Frame>();
    m_chunks.clear();
    clearCache();
    m_end = 0;
    m_obsolete = 0;
    m_nextKey = 0;
    ++m_wholeReplacements;
    emit changed(removed);
    // A failed sync is reported last, so listeners have already heard that the entries are gone.
    if (syncError)
        throw AppError(sysError(QStringLiteral("Cannot clear box %1").arg(m_name), syncError));
}

void Box::close()
{
    // Each descriptor is reset to -1 once released, so a second call, such as the destructor's
    // after an explicit close, does nothing. The data file is closed before the lock is given up,
    // so the next holder does not overlap with this one.
    if (m_fd >= 0) {
        m_files.close(m_fd);
        m_fd = -1;
    }
    if (m_lockFd >= 0) {
        m_files.unlock(m_lockFd, m_lockPath);
        m_lockFd = -1;
    }
}
