// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace pelorix::blockmemory {

/// The size of one block of memory: the cells of a dense column block.
constexpr std::size_t blockBytes = std::size_t(32) << 10;

/// A block of blockBytes, aligned to 64 bytes, its contents undefined. Blocks are carved from
/// 2 MiB pieces of small pages, faulted in as they are written: a sheet's blocks are read and
/// written in row order (a sort lays a column out in a LargeRoom first), and small pages come
/// at once where a huge page may first have to be got back by the system, at a cost of
/// milliseconds each (a five-million-row import took twice as long and more now and then).
/// Thread-safe; throws std::bad_alloc.
void* allocate();
/// Gives a block back; its piece returns to the system once none of its blocks is in use.
void release(void* block) noexcept;
/// The bytes of the blocks in use now, which the C library's heap figures do not include.
std::size_t bytesInUse();

/// Asks for each small page of a block ahead of a pass over it in row order. A column's blocks
/// lie apart, and the processor's own look-ahead stops at the end of a page, so such a pass
/// would otherwise wait at each page for its address and its first bytes (a sort's copies of
/// a million-row sheet took a tenth longer than on huge pages).
template <bool ForWrite = false> inline void prefetch(const void* block)
{
    constexpr std::size_t pageBytes = 4096;
    for (std::size_t k = 0; k < blockBytes; k += pageBytes) {
        __builtin_prefetch(static_cast<const char*>(block) + k, ForWrite ? 1 : 0);
    }
}

/// Room of many bytes in one stretch of memory that the system may back with huge pages, for a
/// whole column laid out while a sort reads or writes it in random order: with small pages
/// nearly every such read waits for the address translation. Kept as it grows; given back when
/// the room goes.
class LargeRoom {
public:
    LargeRoom() = default;
    ~LargeRoom();
    LargeRoom(const LargeRoom&) = delete;
    LargeRoom& operator=(const LargeRoom&) = delete;

    /// At least bytes of room, its contents undefined; throws std::bad_alloc.
    void* reserve(std::size_t bytes);

private:
    void* m_data = nullptr;
    std::size_t m_bytes = 0;
};

} // namespace pelorix::blockmemory
