#pragma once

#include <QString>
#include <vector>

// Shares short texts that repeat from record to record ("final", "cash", a unit, a category)
// while a box is read, so a large box holds one copy of each instead of one per record: less
// memory and fewer allocations at start-up. A small table indexed by a hash of the bytes; a
// text that misses replaces the one in its place, so unique texts cost a lookup and no more.
class TextCache
{
public:
    TextCache();

    // The text of `size` bytes of UTF-8 at `data`, shared with an earlier equal one when cached.
    QString text(const char *data, qsizetype size);

private:
    static constexpr qsizetype kMaxBytes = 32;
    static constexpr size_t kPlaces = 4096;
    std::vector<QString> m_places;
};
