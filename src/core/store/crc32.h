#pragma once

#include <QtGlobal>

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value and final exclusive-or
// 0xFFFFFFFF), through zlib, whose table code runs at several GB/s. Every frame of a box is
// checked on opening, so this sits on the hot path of start-up.
quint32 crc32Ieee(const char *data, qint64 size);
