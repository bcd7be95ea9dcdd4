/*
 * Converts messages to and from their length-prefixed bytes. The reader collects whatever arrives
 * and hands out one frame per call, moving an offset forward instead of shifting the buffer each
 * time.
 */
#include "frame.h"

#include "common/apperror.h"

#include <QtEndian>

namespace {
constexpr qsizetype lengthSize = 4;
constexpr qsizetype headerSize = 3; // kind + name length

bool knownKind(std::uint8_t kind)
{
    return kind >= std::uint8_t(Frame::Kind::Hello) && kind <= std::uint8_t(Frame::Kind::Event);
}
}

QByteArray Frame::encode() const
{
    // The name length has to fit its two-byte field.
    if (name.size() > 0xFFFF)
        throw AppError(QStringLiteral("Message name too long"));
    // The length field does not count itself: a 10-byte name with a 100-byte argument gives a body
    // of 113 and 117 bytes in all.
    const qsizetype body = headerSize + name.size() + argument.size();
    if (body > maxBodySize)
        throw AppError(QStringLiteral("Message too large (%1 bytes)").arg(body));

    QByteArray out;
    out.resize(lengthSize + headerSize);
    auto *p = reinterpret_cast<uchar *>(out.data());
    qToBigEndian<quint32>(quint32(body), p);
    p[4] = uchar(kind);
    qToBigEndian<quint16>(quint16(name.size()), p + 5);
    out.reserve(lengthSize + body);
    out.append(name);
    out.append(argument);
    return out;
}

void FrameReader::append(const QByteArray &bytes)
{
    // Drop what was consumed before growing, so a long-lived connection keeps a small buffer.
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<Frame> FrameReader::next()
{
    const qsizetype available = m_buffer.size() - m_offset;
    if (available < lengthSize)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(m_buffer.constData() + m_offset);
    const qsizetype body = qFromBigEndian<quint32>(p);
    // Checked before waiting for the body, so a bad length fails at once instead of letting the
    // buffer grow towards it.
    if (body < headerSize || body > Frame::maxBodySize)
        throw AppError(QStringLiteral("Malformed message (body of %1 bytes)").arg(body));
    // Nothing has been consumed yet, so the next call starts again at the same length field.
    if (available < lengthSize + body)
        return std::nullopt;

    const std::uint8_t kind = p[4];
    const qsizetype nameSize = qFromBigEndian<quint16>(p + 5);
    if (!knownKind(kind) || headerSize + nameSize > body)
        throw AppError(QStringLiteral("Malformed message"));

    Frame frame;
    frame.kind = Frame::Kind(kind);
    const char *start = m_buffer.constData() + m_offset + lengthSize + headerSize;
    // Both parts are copied out, so the frame stays valid when the buffer is later trimmed or
    // cleared.
    frame.name = QByteArray(start, nameSize);
    frame.argument = QByteArray(start + nameSize, body - headerSize - nameSize);
    m_offset += lengthSize + body;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return frame;
}
