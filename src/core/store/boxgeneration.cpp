#include "store/boxgeneration.h"

#include "common/apperror.h"
#include "store/fileops.h"
#include "store/frame.h"
#include "store/recordadapter.h"
#include "store/storefiles.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

BoxGeneration::BoxGeneration(const RecordRegistry *registry, std::optional<quint8> recordType)
    : m_registry(registry), m_recordType(recordType), m_writer(registry, 64 * 1024)
{
}

BoxGeneration::BoxGeneration(BoxGeneration &&other) noexcept
    : m_registry(other.m_registry), m_recordType(other.m_recordType), m_writer(std::move(other.m_writer)),
      m_lengths(std::move(other.m_lengths)), m_held(std::move(other.m_held)), m_files(other.m_files),
      m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1))
{
}

BoxGeneration &BoxGeneration::operator=(BoxGeneration &&other) noexcept
{
    if (this != &other) {
        discard();
        m_registry = other.m_registry;
        m_recordType = other.m_recordType;
        m_writer = std::move(other.m_writer);
        m_lengths = std::move(other.m_lengths);
        m_held = std::move(other.m_held);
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
    if (m_lengths.size() > size_t(BoxKey::kMaxIntKey))
        throw AppError(QStringLiteral("The box has run out of auto-increment keys."));
    const qsizetype start = m_writer.size();
    const BoxKey key(quint32(m_lengths.size()));
    try {
        boxframe::encode(m_writer, key, &value);
        // What could not be read back must not be written (as a box's own writes check).
        const qsizetype length = m_writer.size() - start;
        if (length > DecodeBudget::kAlwaysFits) {
            ByteReader r(m_writer.at(start) + 4, length - 8, m_registry);
            DecodeBudget budget(length, false);
            r.limitDecoding(&budget);
            boxframe::readKey(r);
            r.value();
        }
    } catch (...) {
        m_writer.buffer().truncate(start);
        throw;
    }
    m_lengths.push_back(quint32(m_writer.size() - start));
}

void BoxGeneration::writeFile(StoreFiles &files, const QString &path)
{
    discard();
    const QString failure = QStringLiteral("Cannot write the new contents of the box");
    const QByteArray name = QFile::encodeName(path);
    // Read-write: after the swap this descriptor is the box's own.
    const int fd = files.open(name, O_RDWR | O_CREAT | O_TRUNC);
    if (fd < 0)
        throw AppError(fileops::sysError(failure, errno));
    int err = 0;
    if (!fileops::writeAll(files, fd, m_writer.buffer().constData(), m_writer.size(), 0, &err) || files.syncData(fd) != 0) {
        if (!err)
            err = errno;
        files.close(fd);
        files.unlink(name);
        throw AppError(fileops::sysError(failure, err));
    }
    // The box holds its file's bytes: copied here, off the box's thread, into a block it keeps.
    m_held = allocateHeldBlock(m_writer.size());
    std::memcpy(m_held.get(), m_writer.buffer().constData(), size_t(m_writer.size()));
    m_writer = ByteWriter(m_registry, 0);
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
