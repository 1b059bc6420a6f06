// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/blockmemory.h"

#include <bit>
#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace pelorix::blockmemory {

namespace {

// 64 blocks, one bit for each in a piece's record: 2 MiB, one huge page.
constexpr std::size_t pieceBytes = 64 * blockBytes;
// Slot 0 holds the piece's own record.
constexpr std::uint64_t allFree = ~std::uint64_t(1);

struct Piece {
    std::uint64_t free = allFree; // bit k set: slot k is free
    Piece* prev = nullptr; // among the pieces with a free slot
    Piece* next = nullptr;
};

// bytes (a multiple of a piece) mapped at an address aligned to a piece, as huge pages need,
// and advised for them.
void* mapAligned(std::size_t bytes)
{
    void* raw = mmap(
        nullptr, bytes + pieceBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = std::uintptr_t(raw);
    const auto aligned = (start + pieceBytes - 1) & ~std::uintptr_t(pieceBytes - 1);
    if (aligned != start) {
        munmap(raw, aligned - start);
    }
    if (const auto after = start + bytes + pieceBytes - (aligned + bytes); after != 0) {
        munmap(reinterpret_cast<void*>(aligned + bytes), after);
    }
    void* data = reinterpret_cast<void*>(aligned);
    madvise(data, bytes, MADV_HUGEPAGE); // a hint; where it is refused the pages are small
    return data;
}

Piece* pieceOf(void* block)
{
    return reinterpret_cast<Piece*>(std::uintptr_t(block) & ~std::uintptr_t(pieceBytes - 1));
}

class Pieces {
public:
    void* allocate()
    {
        std::unique_lock lock(m_mutex);
        if (!m_open) {
            if (m_spare) {
                m_open = m_spare;
                m_spare = nullptr;
            } else {
                // Made without the lock: writing its record faults the whole huge page in
                // here, which may take milliseconds where the system must first get the
                // memory back; threads that need pieces meanwhile make their own at the same
                // time, and the others go on with the pieces there are.
                lock.unlock();
                void* room = mapAligned(pieceBytes);
                Piece* made = new (room) Piece();
                lock.lock();
                link(made);
            }
        }
        Piece* p = m_open;
        ++m_inUse;
        const int k = std::countr_zero(p->free);
        p->free &= p->free - 1;
        if (p->free == 0) {
            unlink(p);
        }
        return reinterpret_cast<char*>(p) + std::size_t(k) * blockBytes;
    }

    void release(void* block) noexcept
    {
        Piece* p = pieceOf(block);
        const auto k = (std::uintptr_t(block) - std::uintptr_t(p)) / blockBytes;
        std::lock_guard lock(m_mutex);
        --m_inUse;
        if (p->free == 0) {
            link(p);
        }
        p->free |= std::uint64_t(1) << k;
        if (p->free == allFree) {
            unlink(p);
            // One empty piece is kept, so that a block made and given back in turn does not
            // map and unmap a piece each time.
            if (m_spare) {
                munmap(m_spare, pieceBytes);
            }
            m_spare = p;
        }
    }

private:
    void link(Piece* p)
    {
        p->prev = nullptr;
        p->next = m_open;
        if (m_open) {
            m_open->prev = p;
        }
        m_open = p;
    }

    void unlink(Piece* p)
    {
        if (p->prev) {
            p->prev->next = p->next;
        } else if (m_open == p) {
            m_open = p->next;
        }
        if (p->next) {
            p->next->prev = p->prev;
        }
        p->prev = p->next = nullptr;
    }

public:
    std::size_t inUse()
    {
        std::lock_guard lock(m_mutex);
        return m_inUse;
    }

private:
    std::mutex m_mutex;
    std::size_t m_inUse = 0; // blocks
    Piece* m_open = nullptr; // pieces with a free slot, the one used last first
    Piece* m_spare = nullptr;
};

Pieces& pieces()
{
    // Never destroyed: a sheet that outlives main still gives its blocks back.
    static Pieces* all = new Pieces();
    return *all;
}

} // namespace

void* allocate() { return pieces().allocate(); }

std::size_t bytesInUse() { return pieces().inUse() * blockBytes; }

LargeRoom::~LargeRoom()
{
    if (m_data) {
        munmap(m_data, m_bytes);
    }
}

void* LargeRoom::reserve(std::size_t bytes)
{
    if (bytes > m_bytes) {
        const std::size_t rounded = (bytes + pieceBytes - 1) & ~(pieceBytes - 1);
        void* data = mapAligned(rounded);
        if (m_data) {
            munmap(m_data, m_bytes);
        }
        m_data = data;
        m_bytes = rounded;
    }
    return m_data;
}

void release(void* block) noexcept
{
    if (block) {
        pieces().release(block);
    }
}

} // namespace pelorix::blockmemory
