#pragma once

#include <QtGlobal>
#include <memory>

// Memory for a box's bytes. Large blocks are mapped on their own, in huge pages where the
// system offers them on request: filling tens of megabytes page by page costs a fault per
// 4 KiB, which was most of the time a large box took to open, and a block of its own goes
// back to the system when it is freed instead of waiting in the heap.
struct HeldBlockFree
{
    size_t mapped = 0; // bytes mapped for the block; 0 when it came from the heap
    void operator()(char *p) const;
};
using HeldBlock = std::unique_ptr<char[], HeldBlockFree>;

// At least `size` bytes (one when `size` is 0), uninitialised. Throws std::bad_alloc.
HeldBlock allocateHeldBlock(qint64 size);

// Asks for huge pages over the whole huge pages inside [data, data + size) of a large block not
// yet written to (a list reserved for a catalogue): advice only, nothing changes where the
// system declines.
void adviseHugePages(const void *data, qint64 size);
