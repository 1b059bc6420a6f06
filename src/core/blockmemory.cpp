// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/blockmemory.h"

#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <utility>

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
// and advised for them when huge.
void* mapAligned(std::size_t bytes, bool huge)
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
    if (huge) {
        madvise(data, bytes, MADV_HUGEPAGE); // a hint; where it is refused the pages are small
    }
    return data;
}

Piece* pieceOf(void* block)
{
    return reinterpret_cast<Piece*>(std::uintptr_t(block) & ~std::uintptr_t(pieceBytes - 1));
}

// Gives emptied pieces back to the system. A piece of small pages costs a quarter of a
// millisecond to give back, so a sheet of millions of rows would keep its caller (and the
// program's exit) waiting a noticeable time: helper threads give them back, more of them side
// by side as more pieces wait, and the program's exit waits for them.
class GivingBack {
public:
    void add(Piece* p) noexcept
    {
        std::unique_lock lock(m_mutex);
        p->next = m_waiting;
        m_waiting = p;
        ++m_count;
        if (m_helpers == 0
            || (m_helpers < mostHelpers && m_count >= startAt * std::size_t(m_helpers))) {
            ++m_helpers;
            if (!m_exitWaits) {
                m_exitWaits = std::atexit([] { givingBack().waitForHelpers(); }) == 0;
            }
            if (!startHelper()) {
                --m_helpers;
            }
        }
        if (m_helpers == 0) {
            // No helper could start: the caller gives them back itself.
            Piece* all = std::exchange(m_waiting, nullptr);
            m_count = 0;
            lock.unlock();
            while (all) {
                giveBack(std::exchange(all, all->next));
            }
        }
    }

    void waitForHelpers()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_helpers == 0; });
    }

    static GivingBack& givingBack()
    {
        // Never destroyed, like the pieces, so that the exit's wait finds it.
        static GivingBack* it = new GivingBack();
        return *it;
    }

private:
    static constexpr std::size_t startAt = 8; // pieces waiting for each helper
    static constexpr int mostHelpers = 8;

    // Emptying it first takes only a shared hold of the process's memory map, so that
    // helpers free pages side by side; the unmap after it has little left to do.
    static void giveBack(Piece* p) noexcept
    {
        madvise(p, pieceBytes, MADV_DONTNEED);
        munmap(p, pieceBytes);
    }

    bool startHelper()
    {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) {
            return false;
        }
        // A small stack: under a limit on the address space the helper must still start.
        pthread_attr_setstacksize(&attr, std::size_t(64) << 10);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        const bool started = pthread_create(
                                 &thread, &attr,
                                 [](void* self) -> void* {
                                     static_cast<GivingBack*>(self)->help();
                                     return nullptr;
                                 },
                                 this)
            == 0;
        pthread_attr_destroy(&attr);
        return started;
    }

    void help() noexcept
    {
        std::unique_lock lock(m_mutex);
        while (m_waiting) {
            Piece* p = std::exchange(m_waiting, m_waiting->next);
            --m_count;
            lock.unlock();
            giveBack(p);
            lock.lock();
        }
        --m_helpers;
        m_done.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    Piece* m_waiting = nullptr; // linked through their next
    std::size_t m_count = 0;
    int m_helpers = 0;
    bool m_exitWaits = false;
};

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
                // Made without the lock, so that threads that need pieces meanwhile make
                // theirs at the same time and the others go on with the pieces there are.
                lock.unlock();
                void* room = mapAligned(pieceBytes, false);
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
        Piece* emptied = nullptr;
        {
            std::lock_guard lock(m_mutex);
            --m_inUse;
            if (p->free == 0) {
                link(p);
            }
            p->free |= std::uint64_t(1) << k;
            if (p->free == allFree) {
                unlink(p);
                // One empty piece is kept, so that a block made and given back in turn does
                // not map and unmap a piece each time.
                emptied = std::exchange(m_spare, p);
            }
        }
        if (emptied) {
            GivingBack::givingBack().add(emptied);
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
        void* data = mapAligned(rounded, true);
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
