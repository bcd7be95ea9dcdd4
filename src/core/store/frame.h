#pragma once

#include "store/boxkey.h"
#include "store/bytes.h"

// One frame of a box file: length (4 bytes), key kind and key, the tagged value (nothing for a
// deletion), CRC-32 of everything before it. All integers little-endian.
namespace boxframe {

constexpr quint8 kIntKey = 0;
constexpr quint8 kTextKey = 1;

// Appends the whole frame for `key` and `value` (none: a deletion). Fails before writing
// anything when the key cannot be stored (a text key of more than 255 UTF-8 bytes).
void encode(ByteWriter &w, const BoxKey &key, const Value *value);

// Reads the key kind and key at the reader (just after the length field).
BoxKey readKey(ByteReader &r);

} // namespace boxframe
