// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace pelorix {

/// Bytes of a file read or written a block at a time: the memory grows without the zero fill of
/// a vector, keeps what it holds when it grows, and is kept for the next block.
template <class Byte> struct GrowingBuffer {
    std::unique_ptr<Byte[]> bytes;
    std::size_t size = 0; // bytes held
    std::size_t capacity = 0;

    Byte* data() { return bytes.get(); }
    const Byte* data() const { return bytes.get(); }

    /// Room for n bytes in all.
    void reserve(std::size_t n)
    {
        if (n <= capacity) {
            return;
        }
        auto grown = std::make_unique_for_overwrite<Byte[]>(n);
        if (size != 0) {
            std::memcpy(grown.get(), bytes.get(), size);
        }
        bytes = std::move(grown);
        capacity = n;
    }

    /// The end of what is held, with room for n more bytes after it.
    Byte* room(std::size_t n)
    {
        if (size + n > capacity) {
            reserve(std::max(size + n, capacity * 2));
        }
        return data() + size;
    }
    /// What is held ends at end, in the room.
    void setEnd(const Byte* end) { size = std::size_t(end - data()); }
    void clear() { size = 0; }
};

} // namespace pelorix
