#pragma once

#include "common/apperror.h"
#include "store/boxkey.h"
#include "store/bytes.h"
#include "store/frame.h"
#include "store/heldblock.h"
#include "store/recordadapter.h"
#include "store/storefiles.h"
#include "store/textcache.h"
#include "store/value.h"

#include <QList>
#include <QObject>
#include <QString>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

class BoxGeneration;
class RecordRegistry;

// One open box: a key/value map held wholly in memory and mirrored by an append-only data
// file of checksummed frames. Memory holds the file's bytes once (read at opening, appended
// with every write) and an index from key to frame; values are decoded when read. Every write
// call reaches stable storage before it returns.
// What opening cannot use is never dropped silently: a damaged tail and the entries of a typed
// box that hold another type are copied to a ".salvage" file beside the box before they go,
// and every whole frame found after damage is read back into the box at once.
class Box : public QObject
{
    Q_OBJECT
public:
    struct OpenReport
    {
        qint64 frames = 0;         // frames applied
        qint64 obsoleteFrames = 0; // frames replaced or removed by later ones
        qint64 validBytes = 0;     // where parsing stopped
        qint64 fileBytes = 0;      // size of the file as found
        qint64 otherTypeFrames = 0; // frames of a typed box holding another type, left out
        bool restoredCompactionFile = false;
        QString tailSavedTo;      // the file the damaged tail was copied to before the cut
        // Of that tail: the whole frames read back into the box, the distinct keys they
        // stored a value under, and the frames that could not be read (as far as the lengths
        // left in the damaged bytes tell).
        qint64 recoveredFrames = 0;
        qint64 recoveredKeys = 0;
        qint64 lostFrames = 0;
        QString otherTypeSavedTo; // the file the frames left out were copied to
    };

    struct Options
    {
        bool readOnly = false;       // verify: neither lock nor repair nor write
        // Read-only only: a box whose file is not there yet opens empty instead of failing.
        bool missingIsEmpty = false;
        bool genericRecords = false; // tools: keep records as raw fields
        // Compaction trigger: obsolete > minObsolete and obsolete / live > ratio.
        int compactionMinObsolete = 60;
        double compactionRatio = 0.15;
        StoreFiles *files = nullptr; // the system's when none
    };

    // Opens (creating when missing) the box `name` in `dir`. Fails with an AppError when the
    // box is locked by another process or a frame cannot be decoded.
    static std::unique_ptr<Box> open(const QString &dir, const QString &name, const RecordRegistry *registry,
                                     std::optional<quint8> recordType, Options options);
    static std::unique_ptr<Box> open(const QString &dir, const QString &name, const RecordRegistry *registry,
                                     std::optional<quint8> recordType = std::nullopt);
    ~Box() override;

    static QString dataExtension() { return QStringLiteral(".box"); }
    static QString compactionExtension() { return QStringLiteral(".boxc"); }
    static QString lockExtension() { return QStringLiteral(".lock"); }
    static QString salvageExtension() { return QStringLiteral(".salvage"); }

    const QString &name() const { return m_name; }
    const RecordRegistry *registry() const { return m_registry; }
    QString dataPath() const { return m_dataPath; }
    const OpenReport &openReport() const { return m_report; }
    bool isOpen() const { return m_fd >= 0 || m_options.readOnly; }

    // Reads. Values are decoded from the held bytes when asked for; a few recently read or
    // written ones stay decoded. The pointer getValue returns stays valid until the entry is
    // written or deleted, the box is compacted or cleared, or a few hundred other entries have
    // been read since; callers that keep a value take a copy (value()).
    bool containsKey(const BoxKey &key) const { return findEntry(key) != m_entries.end(); }
    const Value *getValue(const BoxKey &key) const;
    std::optional<Value> value(const BoxKey &key) const;
    int length() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    QList<BoxKey> keys() const;
    std::optional<BoxKey> keyAt(int index) const;
    // Visits every entry in key order (whole-number keys ascending, then text keys), decoding
    // each one for the call only.
    template <class F>
    void forEach(F &&f) const
    {
        TextCache texts;
        for (const auto &[key, entry] : m_entries)
            f(key, valueOf(entry.frame, &texts));
    }
    // Visits the stored bytes of every entry's value (the tagged value, as in the file) in key
    // order, without decoding: for figures that need a few fields of each record.
    template <class F>
    void forEachEncoded(F &&f) const
    {
        for (const auto &[key, entry] : m_entries) {
            const auto [data, size] = encodedValue(entry.frame);
            f(key, data, size);
        }
    }
    // The stored bytes of the value under `key` (the tagged value), or none.
    std::optional<std::pair<const char *, qsizetype>> encoded(const BoxKey &key) const;

    template <class T>
    std::optional<T> get(const BoxKey &key) const
    {
        const Value *v = getValue(key);
        if (!v || v->isNull())
            return std::nullopt;
        const T *rec = v->recordAs<T>();
        if (!rec)
            throw AppError(QStringLiteral("Value under key %1 of box %2 has another type.").arg(key.toString(), m_name));
        return *rec;
    }
    template <class T>
    QList<T> values() const
    {
        QList<T> out;
        out.reserve(qsizetype(m_entries.size()));
        forEachRecord<T>([&out](const BoxKey &, T &&record) { out.append(std::move(record)); });
        return out;
    }
    template <class T>
    QList<std::pair<BoxKey, T>> entries() const
    {
        QList<std::pair<BoxKey, T>> out;
        out.reserve(qsizetype(m_entries.size()));
        forEachRecord<T>([&out](const BoxKey &key, T &&record) { out.append({key, std::move(record)}); });
        return out;
    }
    // Visits every entry as a T in key order, each built for the call only: for callers that
    // keep the records in a list of their own, without a second list of them in between.
    template <class T, class F>
    void forEachRecord(F &&f) const
    {
        TextCache texts;
        const auto *adapter = typedAdapter<T>();
        for (const auto &[key, entry] : m_entries)
            f(key, recordAt<T>(key, entry.frame, adapter, &texts));
    }
    // Bytes held in memory for the file's frames (the file itself, less any cut tail).
    qint64 heldBytes() const;

    // Writes. Each call is one durable append; on failure nothing changes (file or memory).
    void put(const BoxKey &key, Value value);
    template <class T>
    void putRecord(const BoxKey &key, T record) { put(key, Value::record(std::move(record))); }
    void putAll(std::vector<std::pair<BoxKey, Value>> entries);
    quint32 add(Value value);
    template <class T>
    quint32 addRecord(T record) { return add(Value::record(std::move(record))); }
    std::vector<quint32> addAll(std::vector<Value> values);
    void deleteKey(const BoxKey &key);
    void deleteAll(const QList<BoxKey> &keys);
    void deleteAt(int index);
    void clear();
    // Replaces everything with `values` under keys 0, 1, 2 ... (what clear then addAll would
    // leave), all at once: the new contents are written to a new file that is synced and then
    // renamed over the data file, so a failure or a power cut leaves either the old contents or
    // the new, never an empty or half-written box.
    std::vector<quint32> replaceAll(std::vector<Value> values);
    // The same for contents built and written elsewhere (BoxGeneration::writeFile to
    // generationPath() with files()): only the rename and the swap in memory happen here. On
    // failure the box is unchanged and the generation's file is removed.
    void swapIn(BoxGeneration generation);
    // Where a new generation is written: not the compaction file, which the box may be using.
    QString generationPath() const { return m_dir + u'/' + m_name + generationExtension(); }
    static QString generationExtension() { return QStringLiteral(".boxn"); }
    StoreFiles &files() const { return m_files; }
    // Counts the times the whole contents went at once (cleared, replaced, swapped): work
    // prepared for the contents of one count must not land on another.
    quint64 wholeReplacements() const { return m_wholeReplacements; }

    // Compacts now (also run by the trigger after writes). A request while one runs returns.
    void compact();
    qint64 obsoleteFrames() const { return m_obsolete; }
    qint64 frameCount() const { return qint64(m_frames.size()); }

    // Releases the file and deletes the lock file. The box cannot be used afterwards.
    void close();

signals:
    // After every change, with the keys that changed.
    void changed(const QList<BoxKey> &keys);

private:
    struct Entry
    {
        size_t frame; // index into m_frames
    };
    // The index: entries sorted by key in one array, 40 bytes each instead of a tree node.
    using Entries = std::vector<std::pair<BoxKey, Entry>>;
    // Marks a deletion frame's entry while opening, before the index is sorted out.
    static constexpr size_t kDeletionFrame = size_t(1) << (sizeof(size_t) * 8 - 1);
    struct Frame
    {
        qint64 offset;     // in the data file
        const char *bytes; // the same bytes, held in m_chunks
        quint32 length;
        bool live; // an entry reads this frame; false once replaced or deleted
    };
    struct Change
    {
        BoxKey key;
        std::optional<Value> value; // none: delete
    };
    // Bytes held for the frames, in blocks that never move once filled.
    struct Chunk
    {
        HeldBlock data;
        // A large file as found at opening is mapped instead of copied: its pages are the
        // system's file cache, so opening neither clears nor copies them. Never written into.
        std::unique_ptr<StoreFiles::View> mapped;
        qint64 size = 0;
        qint64 capacity = 0;
    };
    static constexpr size_t kCachedValues = 256;
    // Files from this size on are mapped at opening rather than copied.
    static constexpr qint64 kMapFrom = 1024 * 1024;

    Box(QString dir, QString name, const RecordRegistry *registry, std::optional<quint8> recordType, Options options);
    void load();
    void checkKeysLeft(size_t count) const;
    void applyFrames(const char *data, qint64 size);
    void indexLoadedFrames(bool sorted);
    Entries::const_iterator findEntry(const BoxKey &key) const;
    Entries::iterator findEntry(const BoxKey &key);
    Entries::iterator insertEntry(const BoxKey &key, Entry entry);
    void checkStoredValue(ByteReader &r) const;
    struct TailFrames
    {
        std::vector<std::pair<qint64, qint64>> frames; // offset and length in the tail
        qint64 keys = 0;
        qint64 lost = 0;
    };
    const char *readFrames();
    void forgetLoaded();
    // Sets the tail aside, cuts it and appends its whole frames again; returns how many.
    qint64 cutDamagedTail(const char *data);
    TailFrames intactFramesOf(const QByteArray &tail) const;
    void leaveOutOtherTypes(const char *data);
    void write(std::vector<Change> changes);
    void encodeChecked(ByteWriter &w, const BoxKey &key, const Value *value) const;
    void appendDurably(const QByteArray &buffer);
    void maybeCompact();
    int createCompactionFile(const QString &failure);
    void swapInCompactionFile(int out, const QString &failure);
    void swapInFile(int out, const QByteArray &from, const QString &failure);
    // The frames of `lengths` in order, laid in `blocks` (none split between two).
    void adoptFrames(std::vector<std::pair<HeldBlock, qint64>> blocks, const std::vector<quint32> &lengths);
    void checkValue(const Value &value) const;
    void checkOpen() const;
    const char *hold(const char *data, qint64 size);
    Value decode(const Frame &frame, TextCache *texts) const;
    Value valueOf(size_t frame, TextCache *texts) const;
    std::pair<const char *, qsizetype> encodedValue(size_t frame) const;
    void cache(size_t frame, Value value) const;
    void forgetCached(size_t frame) const;
    void clearCache() const;
    template <class T>
    const TypedRecordAdapter<T> *typedAdapter() const
    {
        if (!m_registry || m_options.genericRecords)
            return nullptr;
        return dynamic_cast<const TypedRecordAdapter<T> *>(m_registry->byType(typeid(T)));
    }
    // The record under `frame` as a T: built straight from the bytes when not cached, without
    // the shared value a read through Value makes.
    template <class T>
    T recordAt(const BoxKey &key, size_t frame, const TypedRecordAdapter<T> *adapter, TextCache *texts) const
    {
        if (adapter && !m_cached.count(frame)) {
            const Frame &f = m_frames[frame];
            ByteReader r(f.bytes + 4, qsizetype(f.length) - 8, m_registry);
            r.shareTexts(texts);
            DecodeBudget budget(f.length, false);
            r.limitDecoding(&budget);
            boxframe::readKey(r);
            if (r.remaining() > 0 && quint8(*r.position()) == BoxTag::RecordBase + static_cast<const RecordAdapter *>(adapter)->typeId()) {
                r.u8();
                return adapter->buildRecord(readFields(r, adapter));
            }
        }
        const Value v = valueOf(frame, texts);
        const T *rec = v.template recordAs<T>();
        if (!rec)
            throw AppError(QStringLiteral("Value under key %1 of box %2 has another type.").arg(key.toString(), m_name));
        return *rec;
    }

    QString m_dir;
    QString m_name;
    QString m_dataPath;
    QString m_compactPath;
    QString m_lockPath;
    const RecordRegistry *m_registry;
    std::optional<quint8> m_recordType;
    Options m_options;
    StoreFiles &m_files;
    int m_fd = -1;
    int m_lockFd = -1;
    qint64 m_end = 0;
    qint64 m_obsolete = 0;
    qint64 m_nextKey = 0; // wider than a key, so the last key can be detected
    quint64 m_wholeReplacements = 0;
    bool m_compacting = false;
    Entries m_entries;
    std::vector<Frame> m_frames;
    std::vector<Frame> m_otherTypeFrames; // found while opening, until they are set aside
    std::vector<Chunk> m_chunks;
    // Recently read or written values by frame index; a new frame never reuses an index until
    // compaction renumbers them, so a cached value can never be an outdated one.
    mutable std::unordered_map<size_t, Value> m_cached;
    mutable std::deque<size_t> m_cacheOrder;
    OpenReport m_report;
};
