/*
 * Packs values into checksummed frames held in memory blocks, numbering their keys from 0, then
 * writes the blocks end to end into a new file that stays open. The open descriptor marks this
 * object as the file's owner: a move hands it over, while destruction, assignment or another write
 * closes and unlinks the file. Appending changes memory only, so values added after a write reach
 * a file only through another write.
 */
#include "store/boxgeneration.h"

#include "common/apperror.h"
#include "store/fileops.h"
#include "store/frame.h"
#include "store/recordadapter.h"
#include "store/storefiles.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fcntl.h>

BoxGeneration::BoxGeneration(const RecordRegistry *registry, std::optional<quint8> recordType)
    : m_registry(registry), m_recordType(recordType), m_frame(registry, 4096)
{
}

// The descriptor is exchanged for -1, so the source's destructor does not unlink the file that now
// belongs here.
BoxGeneration::BoxGeneration(BoxGeneration &&other) noexcept
    : m_registry(other.m_registry), m_recordType(other.m_recordType), m_frame(std::move(other.m_frame)),
      m_blocks(std::move(other.m_blocks)), m_lengths(std::move(other.m_lengths)), m_bytes(std::exchange(other.m_bytes, 0)),
      m_files(other.m_files), m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1))
{
}

BoxGeneration &BoxGeneration::operator=(BoxGeneration &&other) noexcept
{
    if (this != &other) {
        // Must run before the members are replaced: it needs the old descriptor, path and files
        // object.
        discard();
        m_registry = other.m_registry;
        m_recordType = other.m_recordType;
        m_frame = std::move(other.m_frame);
        m_blocks = std::move(other.m_blocks);
        m_lengths = std::move(other.m_lengths);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_files = other.m_files;
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

BoxGeneration::~BoxGeneration()
{
    discard();
}

void BoxGeneration::append(const Value &value)
{
    if (m_recordType) {
        const auto *rec = std::get_if<RecordValue>(&value.v);
        if (!rec || rec->typeId != *m_recordType)
            throw AppError(QStringLiteral("A box of records of type %1 cannot hold this value.").arg(*m_recordType));
    }
    // The count is also the next key: 4294967295 is still accepted, one more is refused before the
    // cast below could wrap to 0.
    if (m_lengths.size() > size_t(BoxKey::kMaxIntKey))
        throw AppError(QStringLiteral("The box has run out of auto-increment keys."));
    m_frame.buffer().resize(0);
    const BoxKey key(quint32(m_lengths.size()));
    boxframe::encode(m_frame, key, &value);
    // What could not be read back must not be written (as a box's own writes check).
    const qsizetype length = m_frame.size();
    if (length > DecodeBudget::kAlwaysFits) {
        // Skips the 4-byte length and leaves off the 4-byte checksum, so a 100-byte frame is read
        // as 92 bytes. A throw here leaves blocks and lengths as they were.
        ByteReader r(m_frame.at(0) + 4, length - 8, m_registry);
        DecodeBudget budget(length, false);
        r.limitDecoding(&budget);
        boxframe::readKey(r);
        r.value();
    }
    // A frame never spans two blocks, which lets lastValue return one contiguous range. A frame
    // above 4 MiB gets a block of exactly its own length.
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().size < length) {
        Block block;
        block.capacity = std::max<qint64>(kBlockBytes, length);
        block.data = allocateHeldBlock(block.capacity);
        m_blocks.push_back(std::move(block));
    }
    Block &block = m_blocks.back();
    std::memcpy(block.data.get() + block.size, m_frame.buffer().constData(), size_t(length));
    block.size += length;
    m_bytes += length;
    m_lengths.push_back(quint32(length));
}

std::pair<const char *, qsizetype> BoxGeneration::lastValue() const
{
    if (m_lengths.empty())
        return {nullptr, 0};
    const Block &block = m_blocks.back();
    const char *frame = block.data.get() + block.size - m_lengths.back();
    // Length, key kind and a whole-number key before the value; the checksum after it.
    constexpr qsizetype head = 4 + 1 + 4;
    // For a 30-byte frame the value starts at byte 9 and is 30 - 9 - 4 = 17 bytes long.
    return {frame + head, qsizetype(m_lengths.back()) - head - 4};
}

void BoxGeneration::writeFile(StoreFiles &files, const QString &path)
{
    // An earlier file goes first; unlinking it later could remove the new one under the same path.
    discard();
    const QString failure = QStringLiteral("Cannot write the new contents of the box");
    const QByteArray name = QFile::encodeName(path);
    // Read-write: after the swap this descriptor is the box's own.
    const int fd = files.open(name, O_RDWR | O_CREAT | O_TRUNC);
    if (fd < 0)
        throw AppError(fileops::sysError(failure, errno));
    int err = 0;
    qint64 offset = 0;
    bool written = true;
    for (const Block &block : m_blocks) {
        if (!fileops::writeAll(files, fd, block.data.get(), block.size, offset, &err)) {
            written = false;
            break;
        }
        offset += block.size;
    }
    if (!written || files.syncData(fd) != 0) {
        // Still zero when the sync failed; errno is taken before close and unlink can change it.
        if (!err)
            err = errno;
        files.close(fd);
        files.unlink(name);
        throw AppError(fileops::sysError(failure, err));
    }
    // Ownership is recorded only after the sync, so isWritten is never true for a partial file.
    m_files = &files;
    m_path = path;
    m_fd = fd;
}

void BoxGeneration::discard()
{
    if (m_fd < 0)
        return;
    m_files->close(m_fd);
    m_files->unlink(QFile::encodeName(m_path));
    m_fd = -1;
}
