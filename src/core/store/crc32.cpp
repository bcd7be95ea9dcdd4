#include "store/crc32.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

using Tables = std::array<std::array<quint32, 256>, 16>;

constexpr Tables makeTables()
{
    Tables t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (int n = 1; n < 16; ++n) {
        for (int i = 0; i < 256; ++i)
            t[n][i] = (t[n - 1][i] >> 8) ^ t[0][t[n - 1][i] & 0xFF];
    }
    return t;
}

constexpr Tables kTables = makeTables();

quint32 load32(const unsigned char *p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

} // namespace

quint32 crc32Ieee(const char *data, qint64 size)
{
    const auto &t = kTables;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    quint32 c = 0xFFFFFFFFu;
    while (size >= 16) {
        const quint32 a = load32(p) ^ c;
        const quint32 b = load32(p + 4);
        const quint32 d = load32(p + 8);
        const quint32 e = load32(p + 12);
        c = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24]
            ^ t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24]
            ^ t[7][d & 0xFF] ^ t[6][(d >> 8) & 0xFF] ^ t[5][(d >> 16) & 0xFF] ^ t[4][d >> 24]
            ^ t[3][e & 0xFF] ^ t[2][(e >> 8) & 0xFF] ^ t[1][(e >> 16) & 0xFF] ^ t[0][e >> 24];
        p += 16;
        size -= 16;
    }
    while (size-- > 0)
        c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
    return ~c;
}
