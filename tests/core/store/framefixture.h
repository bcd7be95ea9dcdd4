/*
 * Builds box-file bytes from the bottom up. Little-endian primitives feed the tagged values and
 * the keys, and a key with its value is passed to rawFrame, which adds the length and checksum.
 * Every builder returns a plain QByteArray, so a test can join, shorten or alter pieces at any
 * level and still get a valid checksum where it wants one.
 */
#pragma once

// A tiny writer of box-file bytes, independent of the store's own encoder, so tests can build
// exact files (including broken ones) and compare what the store writes byte for byte.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <utility>
#include <zlib.h>

namespace fx {

inline QByteArray u8(quint8 v)
{
    return QByteArray(1, char(v));
}

inline QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

inline QByteArray f64(double v)
{
    char b[8];
    qToLittleEndian(v, b);
    return QByteArray(b, 8);
}

// Tagged values.
inline QByteArray none() { return u8(0); }
// The integer is stored as a double, so whole(-3) is the byte 1 followed by the eight bytes of
// -3.0.
inline QByteArray whole(qint64 v) { return u8(1) + f64(double(v)); }
inline QByteArray real(double v) { return u8(2) + f64(v); }
inline QByteArray boolean(bool v) { return u8(3) + u8(v ? 1 : 0); }
inline QByteArray text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return u8(4) + u32(quint32(utf8.size())) + utf8;
}
inline QByteArray list(const QList<QByteArray> &items)
{
    QByteArray out = u8(10) + u32(quint32(items.size()));
    for (const QByteArray &i : items)
        out += i;
    return out;
}
inline QByteArray map(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    QByteArray out = u8(11) + u32(quint32(entries.size()));
    for (const auto &[k, v] : entries)
        out += k + v;
    return out;
}
inline QByteArray dateTime(qint64 ms, bool utc = false) { return u8(18) + f64(double(ms)) + u8(utc ? 1 : 0); }

using Fields = QList<std::pair<int, QByteArray>>;
// A record: count byte (the number of pairs given unless `count` says otherwise), then pairs.
inline QByteArray record(int typeId, const Fields &fields, int count = -1)
{
    // Type ids are shifted by 32, so record(3, ...) starts with byte 35. An explicit count may
    // disagree with the pairs that follow.
    QByteArray out = u8(quint8(32 + typeId)) + u8(quint8(count < 0 ? fields.size() : count));
    for (const auto &[no, v] : fields)
        out += u8(quint8(no)) + v;
    return out;
}
inline Fields without(Fields fields, const QList<int> &numbers)
{
    fields.removeIf([&](const std::pair<int, QByteArray> &f) { return numbers.contains(f.first); });
    return fields;
}

inline quint32 crc(const QByteArray &bytes)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// A frame around `body` (key and value): length, body, checksum.
inline QByteArray rawFrame(const QByteArray &body)
{
    // The length counts itself and the checksum, 4 bytes each, hence the 8: an empty body gives
    // length 8. The checksum covers the length as well as the body.
    const QByteArray head = u32(quint32(body.size() + 8)) + body;
    return head + u32(crc(head));
}
inline QByteArray intKey(quint32 key) { return u8(0) + u32(key); }
inline QByteArray textKey(const QString &key)
{
    const QByteArray utf8 = key.toUtf8();
    // The length is a single byte and counts UTF-8 bytes, not characters, so it can describe at
    // most 255.
    return u8(1) + u8(quint8(utf8.size())) + utf8;
}
inline QByteArray frame(quint32 key, const QByteArray &value) { return rawFrame(intKey(key) + value); }
inline QByteArray frame(const QString &key, const QByteArray &value) { return rawFrame(textKey(key) + value); }
// A deletion is a frame that holds a key and no value bytes at all, unlike none(), which is one
// byte.
inline QByteArray deletion(quint32 key) { return rawFrame(intKey(key)); }
inline QByteArray deletion(const QString &key) { return rawFrame(textKey(key)); }

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fx
