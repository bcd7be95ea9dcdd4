/*
 * Appends one frame to a ByteWriter's buffer and reads a frame's key back from a ByteReader. The
 * length is known only after the value is written, so it starts as a placeholder. It must be
 * patched before the checksum is taken, because the checksum covers it.
 */
#include "store/frame.h"

#include "common/apperror.h"
#include "store/crc32.h"

#include <QtEndian>

namespace boxframe {

void encode(ByteWriter &w, const BoxKey &key, const Value *value)
{
    const qsizetype start = w.size();
    w.u32(0); // length, patched below
    if (key.isInt()) {
        w.u8(kIntKey);
        w.u32(key.toInt());
    } else {
        const QByteArray utf8 = key.toText().toUtf8();
        if (utf8.size() > 255)
            throw AppError(QStringLiteral("Text key is %1 bytes long; keys are limited to 255 bytes.").arg(utf8.size()));
        w.u8(kTextKey);
        w.u8(quint8(utf8.size()));
        w.bytes(utf8.constData(), utf8.size());
    }
    if (value)
        w.value(*value);
    // The 4 counts the CRC still to be written: a deletion with an integer key gives 4 + 1 + 4 + 4
    // = 13.
    const quint32 length = quint32(w.size() - start + 4);
    qToLittleEndian(length, w.at(start));
    w.u32(crc32Ieee(w.at(start), w.size() - start));
}

BoxKey readKey(ByteReader &r)
{
    const quint8 kind = r.u8();
    if (kind == kIntKey)
        return BoxKey(r.u32());
    if (kind != kTextKey)
        throw AppError(QStringLiteral("Unsupported key type. Frame might be corrupted."));
    const quint8 n = r.u8();
    if (r.remaining() < n)
        throw AppError(QStringLiteral("Not enough bytes available."));
    const char *bytes = r.position();
    for (int i = 0; i < n; ++i)
        r.u8();
    return BoxKey(QString::fromUtf8(bytes, n));
}

} // namespace boxframe
