/*
 * Computes a frame's checksum in one zlib call, keeping no state.
 */
#include "store/crc32.h"

#include <zlib.h>

quint32 crc32Ieee(const char *data, qint64 size)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), z_size_t(size)));
}
