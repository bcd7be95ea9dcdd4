#include "salvage.h"

#include "store/crc32.h"
#include "store/frame.h"

#include <QtEndian>

namespace salvage {

namespace {

// A frame that holds at `pos`: length within the file, a known key kind whose key fits, and
// the checksum. The cheap checks come first so a long damaged stretch is scanned quickly.
qint64 frameAt(const QByteArray &bytes, qint64 pos)
{
    const qint64 left = bytes.size() - pos;
    if (left < 10)
        return 0;
    const char *p = bytes.constData() + pos;
    const qint64 length = qFromLittleEndian<quint32>(p);
    const quint8 kind = quint8(p[4]);
    const qint64 keyEnd = kind == boxframe::kIntKey ? 9 : kind == boxframe::kTextKey ? 6 + quint8(p[5]) : -1;
    if (keyEnd < 0 || length > left || length < keyEnd + 4)
        return 0;
    if (crc32Ieee(p, length - 4) != qFromLittleEndian<quint32>(p + length - 4))
        return 0;
    return length;
}

} // namespace

qint64 intactPrefix(const QByteArray &bytes)
{
    // The same rule as opening: length at least 8, within the file, checksum holding.
    qint64 pos = 0;
    while (bytes.size() - pos >= 4) {
        const char *p = bytes.constData() + pos;
        const quint32 length = qFromLittleEndian<quint32>(p);
        if (length < 8 || qint64(length) > bytes.size() - pos)
            break;
        if (crc32Ieee(p, length - 4) != qFromLittleEndian<quint32>(p + length - 4))
            break;
        pos += length;
    }
    return pos;
}

std::vector<FrameSpan> intactFrames(const QByteArray &bytes, qint64 start)
{
    std::vector<FrameSpan> found;
    for (qint64 pos = start; pos < bytes.size();) {
        if (const qint64 length = frameAt(bytes, pos)) {
            found.push_back(FrameSpan{pos, length});
            pos += length;
        } else {
            ++pos;
        }
    }
    return found;
}

} // namespace salvage
