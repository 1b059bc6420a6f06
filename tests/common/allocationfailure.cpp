// SPDX-License-Identifier: GPL-3.0-or-later
#include "allocationfailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed = false;
std::atomic<std::size_t> threshold = 0;
std::atomic<int> target = 0;
std::atomic<int> counted = 0;

void* allocate(std::size_t size)
{
    if (armed.load(std::memory_order_relaxed) && size >= threshold.load()) {
        const int n = ++counted;
        if (n == target.load()) {
            throw std::bad_alloc();
        }
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The forms that answer null instead of throwing (a sort's scratch buffer) are never failed,
// but pair with the deletes above, so a sanitizer sees malloc and free on both sides.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace pelorix {

AllocationFailure::AllocationFailure(std::size_t minBytes, int failAt)
{
    threshold = minBytes;
    target = failAt;
    counted = 0;
    armed = true;
}

AllocationFailure::~AllocationFailure() { disarm(); }

int AllocationFailure::seen() const { return counted.load(); }

void AllocationFailure::disarm() { armed = false; }

} // namespace pelorix
