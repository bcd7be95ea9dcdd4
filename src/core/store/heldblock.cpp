#include "store/heldblock.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {
constexpr size_t kHugePage = 2 * 1024 * 1024;
// Below this a few ordinary pages cost less than the rounding to a huge page.
constexpr qint64 kMapFrom = 4 * qint64(kHugePage);
} // namespace

void HeldBlockFree::operator()(char *p) const
{
    if (mapped)
        munmap(p, mapped);
    else
        std::free(p);
}

HeldBlock allocateHeldBlock(qint64 size)
{
    if (size < kMapFrom) {
        void *p = std::malloc(size_t(std::max<qint64>(size, 1)));
        if (!p)
            throw std::bad_alloc();
        return HeldBlock(static_cast<char *>(p));
    }
    const size_t rounded = (size_t(size) + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped with a huge page to spare, then trimmed to a huge-page boundary at both ends.
    void *m = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(m);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(m, aligned - start);
    const uintptr_t end = start + rounded + kHugePage;
    if (end > aligned + rounded)
        munmap(reinterpret_cast<void *>(aligned + rounded), end - (aligned + rounded));
    // Advice only: where huge pages are off, the block is paged as usual.
    madvise(reinterpret_cast<void *>(aligned), rounded, MADV_HUGEPAGE);
    return HeldBlock(reinterpret_cast<char *>(aligned), HeldBlockFree{rounded});
}

void adviseHugePages(const void *data, qint64 size)
{
    if (size < kMapFrom)
        return;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    const uintptr_t to = (start + uintptr_t(size)) & ~uintptr_t(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}
