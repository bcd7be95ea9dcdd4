#include "store/textcache.h"

namespace {

// Only plain ASCII is cached: then one byte is one UTF-16 unit and equality is a simple walk.
bool sameAscii(const QString &cached, const char *data, qsizetype size)
{
    if (cached.size() != size)
        return false;
    const QChar *chars = cached.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i].unicode() != uchar(data[i]))
            return false;
    }
    return true;
}

} // namespace

TextCache::TextCache() : m_places(kPlaces) {}

QString TextCache::text(const char *data, qsizetype size)
{
    if (size == 0 || size > kMaxBytes)
        return QString::fromUtf8(data, size);
    quint32 hash = 2166136261u; // FNV-1a
    uchar any = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar byte = uchar(data[i]);
        any |= byte;
        hash = (hash ^ byte) * 16777619u;
    }
    if (any & 0x80)
        return QString::fromUtf8(data, size);
    QString &place = m_places[hash % kPlaces];
    if (!sameAscii(place, data, size))
        place = QString::fromLatin1(data, size);
    return place;
}
