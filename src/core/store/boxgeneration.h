#pragma once

#include "store/boxkey.h"
#include "store/bytes.h"
#include "store/heldblock.h"
#include "store/value.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class RecordRegistry;
class StoreFiles;

// The whole new contents of a box (keys 0, 1, 2 ...), built and written to a file of its own
// away from the box, then swapped in by Box::swapIn in one step. Building and writing touch
// neither the box nor any QObject: a worker thread may do both while the box goes on serving
// reads and writes on its own thread (the registry is only read).
class BoxGeneration
{
public:
    BoxGeneration(const RecordRegistry *registry, std::optional<quint8> recordType);
    BoxGeneration(BoxGeneration &&) noexcept;
    BoxGeneration &operator=(BoxGeneration &&) noexcept;
    BoxGeneration(const BoxGeneration &) = delete;
    BoxGeneration &operator=(const BoxGeneration &) = delete;
    ~BoxGeneration();

    // Adds a value under the next key. Fails (and adds nothing) for a value the box would
    // refuse: another record type, or one that cannot be read back.
    void append(const Value &value);
    qsizetype count() const { return qsizetype(m_lengths.size()); }
    // The stored bytes of the value last appended (as Box::encoded gives them), valid until
    // the next append.
    std::pair<const char *, qsizetype> lastValue() const;
    qint64 byteSize() const { return m_bytes; }

    // Writes the frames to `path` (replacing any file there) and syncs it; the file is left
    // open for the box to adopt. Fails with an AppError carrying the system's reason, leaving
    // no file behind.
    void writeFile(StoreFiles &files, const QString &path);
    bool isWritten() const { return m_fd >= 0; }
    // Drops a written file that will not be swapped in.
    void discard();

private:
    friend class Box;

    // The frames in blocks the box holds as they are after the swap: the new contents are
    // in memory once, never in a growing buffer and a copy of it.
    struct Block
    {
        HeldBlock data;
        qint64 size = 0;
        qint64 capacity = 0;
    };
    static constexpr qint64 kBlockBytes = 4 * 1024 * 1024;

    const RecordRegistry *m_registry;
    std::optional<quint8> m_recordType;
    ByteWriter m_frame; // one frame at a time
    std::vector<Block> m_blocks;
    std::vector<quint32> m_lengths;
    qint64 m_bytes = 0;
    // Filled by writeFile.
    StoreFiles *m_files = nullptr;
    QString m_path;
    int m_fd = -1;
};
